// The program's updater component (libcurl + libsodium) against a throw-away HTTPS feed on 127.0.0.1
// (scripts/test-update-feed), with a certificate and minisign keys and signatures made here.

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "config/product_config.hpp"
#include "support/temp_folder.hpp"
#include "updates/check.hpp"
#include "updates/curl_updater.hpp"
#include "updates/manifest.hpp"
#include "updates/minisign.hpp"

namespace tq::updates {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Taken from __FILE__, so the scripts are found relative to this source file: up from host/tests
// to the folder that holds both host and scripts.
const fs::path kFeedScripts = fs::path(__FILE__).parent_path() / ".." / ".." / "scripts" / "test-update-feed";

// Runs a shell command line and answers its standard output; the test fails when it fails.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "could not run " << command;
    return out;
  }
  // fread answers zero at the end of the pipe or on an error, which ends the loop. The output is
  // drained before pclose, so a command that prints more than 4096 bytes is not cut off.
  char buffer[4096];
  while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // The wait status is zero only when the command exited with 0. A failed command marks the test
  // as failed but does not stop it: the caller goes on with whatever was printed.
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// A file that cannot be opened reads as an empty string, with no failure of its own; the mismatch
// shows up in the caller.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next command or request reads it. The folder has to exist already.
void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string base64(std::string_view bytes) {
  // The encoded length counts the terminating NUL: 3 bytes give 5 here, and the resize below
  // leaves the 4 characters of text.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// A key pair made with minisign; the public half as the update key setting (Base64 of the key file).
struct KeyPair {
  fs::path secret;
  std::string setting;
};

KeyPair make_keys(const fs::path& folder, const std::string& name) {
  const auto pub = folder / (name + ".pub");
  const auto sec = folder / (name + ".sec");
  // -W makes a key without a password, and the empty standard input keeps the tool from waiting at
  // a prompt in an unattended run.
  run("minisign -G -W -p '" + pub.string() + "' -s '" + sec.string() + "' </dev/null >/dev/null");
  return {sec, base64(read_file(pub))};
}

// The release signature of `file`: Base64 of the minisign signature file, with `comment` as its
// trusted comment (minisign's own default comment, which names no version, when empty).
std::string sign(const KeyPair& keys, const fs::path& file, const std::string& comment) {
  // The signature file sits beside the signed file, so signing the same file again reuses its
  // name. The text is read back before returning, so a signature handed out earlier keeps its
  // value.
  const auto sig = fs::path(file.string() + ".minisig");
  run("minisign -S -s '" + keys.secret.string() + "' -m '" + file.string() + "' -x '" + sig.string() + "'" +
      (comment.empty() ? "" : " -t '" + comment + "'") + " </dev/null >/dev/null");
  return base64(read_file(sig));
}

// Two key pairs, made once per test process: the release key and another one.
struct Keys {
  // Members are made in the order they are declared, so the folder has to stay first: both key
  // pairs are written into it.
  testing::TempFolder folder;
  KeyPair release = make_keys(folder.path(), "release");
  KeyPair other = make_keys(folder.path(), "other");
};

Keys& keys() {
  // Made at the first call and kept until the process ends, since each key pair costs a run of
  // minisign.
  static Keys instance;
  return instance;
}

// The feed server and the installer it serves, made once per test process.
struct Feed {
  // Declared first so that it is removed last: the destructor's body runs the stop script while
  // the folder it is given still exists.
  testing::TempFolder folder;
  std::string origin;  // https://127.0.0.1:<port>
  fs::path ca_file;
  std::string installer;

  Feed() {
    // run() reads until the pipe closes, so start.sh can leave a server running only if that
    // server does not keep the script's standard output open.
    const auto started = run("'" + (kFeedScripts / "start.sh").string() + "' '" + folder.path().string() + "'");
    std::istringstream lines(started);
    for (std::string line; std::getline(lines, line);) {
      // 13 is the length of "TQ_FEED_PORT=" and 11 that of "TQ_FEED_CA=", so substr leaves just
      // the value. Other lines of the script are passed over.
      if (line.starts_with("TQ_FEED_PORT=")) origin = "https://127.0.0.1:" + line.substr(13);
      if (line.starts_with("TQ_FEED_CA=")) ca_file = line.substr(11);
    }
    // 3000 bytes that start 7, 138, 13. As 131 is odd, the sequence runs through all 256 byte
    // values before it repeats, so NULs and line ends are among them and a text-mode slip would
    // show.
    for (int i = 0; i < 3000; ++i) installer.push_back(static_cast<char>((i * 131 + 7) % 256));
    // write_file makes no folders, so the start script has to have made files/ by now.
    write_file(files() / "installer.bin", installer);
  }
  // The status is ignored, as this runs at process exit, when no test is left to fail.
  ~Feed() { std::system(("'" + (kFeedScripts / "stop.sh").string() + "' '" + folder.path().string() + "'").c_str()); }
  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;

  [[nodiscard]] fs::path files() const { return folder.path() / "files"; }

  // Serves files/<name>.json as the release description of version 0.3.0.
  void describe(const std::string& name, const std::string& url, const std::string& signature, const json& section) {
    const json description{{"version", "0.3.0"},
                           {"notes", "Faster printing"},
                           {"pub_date", "2026-01-01T00:00:00Z"},
                           {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}},
                           {"tallyquill", section}};
    // A later call with the same name replaces the description, which is how the two rounds of the
    // first test both use "good".
    write_file(files() / (name + ".json"), description.dump());
  }

  // The log is read afresh on each call and belongs to the one server of the process, so it can
  // hold requests of earlier tests. Look for a line in it; do not rely on positions or counts.
  [[nodiscard]] std::vector<std::string> requests() const {
    std::vector<std::string> out;
    std::istringstream lines(read_file(folder.path() / "requests.log"));
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }
};

Feed& feed() {
  static Feed instance;
  return instance;
}

// Digest and size come from the bytes passed in, so the section is right for exactly those bytes.
// A test that wants a refusal changes a field afterwards or serves something else.
json section_for(const std::string& bytes) {
  return {{"sha256", sha256_hex(bytes)},
          {"size", bytes.size()},
          {"notes_en", "Faster printing"},
          {"notes_ar", "طباعة أسرع"}};
}

// One check of version 0.2.2 in auto mode against `base`, with the real component.
struct RealCheck {
  std::string log;
  std::vector<nlohmann::ordered_json> events;
  // Its callbacks capture `this` and write into `log` and `events`, which are declared above it so
  // that they exist first and go last. For the same reason a RealCheck must stay where it was
  // built.
  UpdatesHost host;
  CheckOptions options;

  explicit RealCheck(const std::string& base, UpdatePhase start = UpdatePhase::idle)
      : host("0.2.2", initial(start),
             {[this](const std::string&, nlohmann::ordered_json payload) { events.push_back(std::move(payload)); },
              [this](std::string_view bytes) { log += bytes; }}) {
    options.preferred_bases = {base};
    options.target = "linux-x86_64";
    options.pubkey = keys().release.setting;
    // The feed's certificate was made for this run, so the checker has to be given its CA file;
    // without it the connection is refused, as the last block of the feed-answers test shows.
    options.make_checker = make_curl_updater({.ca_file = feed().ca_file});
  }
  // Static because the constructor calls it while initialising `host`, before the rest of the
  // object is ready.
  static UpdateStatus initial(UpdatePhase phase) {
    UpdateStatus status;
    status.phase = phase;
    status.install = InstallMode::automatic;
    return status;
  }
  bool check() { return check_for_update(host, options); }
  // Copies the bytes out under the host's lock, so the result does not depend on later changes. No
  // value means nothing is held, which differs from holding an empty installer.
  [[nodiscard]] std::optional<std::string> held_installer() {
    return host.locked(
        [](UpdateState& s) { return s.held ? std::optional<std::string>(s.held->installer) : std::nullopt; });
  }
};

TEST(UpdateFeed, AGoodReleaseIsDownloadedVerifiedAndHeld) {
  Feed& f = feed();
  const auto signature = sign(keys().release, f.files() / "installer.bin", "version:0.3.0");
  // One signature serves both rounds: it covers the bytes and the version, not the address they
  // came from, so a redirect must not matter.
  for (const std::string path : {"/files/installer.bin", "/redirect/files/installer.bin"}) {
    f.describe("good", f.origin + path, signature, section_for(f.installer));
    // This base ends in a slash and those of the failure rows do not; the request looked up at the
    // end has a single slash before "update", so the joining has to cope with both.
    RealCheck c(f.origin + "/feed/good/");
    EXPECT_TRUE(c.check()) << path << "\n" << c.log;
    EXPECT_EQ(c.log, "") << path;
    const auto status = c.host.snapshot();
    EXPECT_EQ(status.phase, UpdatePhase::ready) << path;
    EXPECT_EQ(status.version, "0.3.0") << path;
    EXPECT_EQ(status.progress, 1.0) << path;
    EXPECT_EQ(status.notes_ar, "طباعة أسرع") << path;
    EXPECT_EQ(c.held_installer(), f.installer) << path;
    // An upper bound of 104 events, so a download that reports progress less often passes too.
    EXPECT_LE(c.events.size(), 2u + 101u + 1u) << path;
  }
  const auto asked = f.requests();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "/feed/good/update?target=linux-x86_64&current_version=0.2.2"),
            asked.end());
}

// Every way a download goes wrong: the step, the line, and nothing held afterwards.
TEST(UpdateFeed, RefusedOrFailedDownloadsHoldNothing) {
  Feed& f = feed();
  const auto good = sign(keys().release, f.files() / "installer.bin", "version:0.3.0");
  std::string tampered = f.installer;
  // Flips one bit and keeps the length at 3000, so the size cannot give it away. The digest in the
  // section is wrong for these bytes too, yet the row expects the signature's message: the
  // signature has to be checked first.
  tampered[1500] = static_cast<char>(tampered[1500] ^ 1);
  write_file(f.files() / "tampered.bin", tampered);
  write_file(f.files() / "copy.bin", f.installer);  // signed apart, so each signature file is its own
  const auto wrong_key = sign(keys().other, f.files() / "copy.bin", "version:0.3.0");
  const auto other_version = sign(keys().release, f.files() / "copy.bin", "version:0.4.0");
  const auto no_version = sign(keys().release, f.files() / "installer.bin", "");
  json small = section_for(f.installer);
  // The description announces 1000 bytes while 3000 are served. The signature is good for what
  // arrives, so the size alone has to cause the refusal.
  small["size"] = 1000u;

  // Rows are filled by position and the last two fields have defaults, so a row that sets a cap
  // has to spell out the timeout before it.
  const struct {
    const char* label;
    std::string path;
    std::string signature;
    json section;
    std::string line;  // after "[updates] the download of 0.3.0 "
    UpdateErrorStep step;
    std::chrono::steady_clock::duration timeout = kDownloadTimeout;
    std::uint64_t cap = kMaxDownloadBytes;
  } rows[] = {
      {"tampered byte", "/files/tampered.bin", good, section_for(f.installer),
       "failed: the signature does not match the download", UpdateErrorStep::verify},
      {"wrong key", "/files/copy.bin", wrong_key, section_for(f.installer),
       "failed: the signature was made with another key", UpdateErrorStep::verify},
      {"other version signed", "/files/copy.bin", other_version, section_for(f.installer),
       "failed: the signature names version 0.4.0, not 0.3.0", UpdateErrorStep::verify},
      {"no version signed", "/files/installer.bin", no_version, section_for(f.installer),
       "failed: the signature names no version", UpdateErrorStep::verify},
      {"cut body", "/cut/installer.bin", good, section_for(f.installer),
       "failed: transfer closed with 1500 bytes remaining", UpdateErrorStep::download},
      {"HTTP 404", "/files/missing.bin", good, section_for(f.installer), "failed: status 404",
       UpdateErrorStep::download},
      {"redirect to http", "/redirect-http/files/installer.bin", good, section_for(f.installer),
       "failed: Protocol \"http\" not supported", UpdateErrorStep::download},
      {"drip past the deadline", "/drip/installer.bin", good, section_for(f.installer), "took too long",
       UpdateErrorStep::download, 1s},
      {"past a small cap", "/files/installer.bin", good, section_for(f.installer),
       "failed: the installer is larger than 1000 bytes", UpdateErrorStep::download, kDownloadTimeout, 1000},
      {"past the size", "/unsized/installer.bin", good, small, "was refused: WrongSize", UpdateErrorStep::verify},
  };
  for (const auto& row : rows) {
    // The row's index gives each description its own file and feed path, "row0" onwards. The loop
    // variable must stay a reference, or the subtraction would no longer yield an index.
    const std::string name = "row" + std::to_string(&row - rows);
    f.describe(name, f.origin + row.path, row.signature, row.section);
    RealCheck c(f.origin + "/feed/" + name);
    c.options.download_timeout = row.timeout;
    c.options.max_download_bytes = row.cap;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.check()) << row.label;
    // The drip row has a deadline of 1 s; 30 s leaves room for a slow machine and still shows that
    // the transfer was broken off.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << row.label << ": stopped, not waited out";
    // Only the start is compared, because the underlying library may add words after the part that
    // matters.
    EXPECT_TRUE(c.log.starts_with("[updates] the download of 0.3.0 " + row.line)) << row.label << "\n" << c.log;
    // One failure gives one line; a second would mean the same problem was reported twice.
    EXPECT_EQ(std::count(c.log.begin(), c.log.end(), '\n'), 1) << row.label << "\n" << c.log;
    const auto status = c.host.snapshot();
    EXPECT_EQ(status.phase, UpdatePhase::error) << row.label;
    EXPECT_EQ(status.error, row.step) << row.label;
    EXPECT_EQ(status.progress, std::nullopt) << row.label;
    EXPECT_EQ(c.held_installer(), std::nullopt) << row.label;
  }
}

TEST(UpdateFeed, FeedAnswersAndBasesThatCannotBeUsed) {
  Feed& f = feed();
  const std::string http_base = "http" + f.origin.substr(5) + "/feed/good";
  // Port 1 is taken to have no listener, so the connection fails instead of waiting.
  const std::string closed_port = "https://127.0.0.1:1";
  const auto signature = sign(keys().release, f.files() / "installer.bin", "version:0.3.0");
  f.describe("good", f.origin + "/files/installer.bin", signature, section_for(f.installer));

  {  // 500: an error line, the phase before the check, no further base asked
    RealCheck c(f.origin + "/status/500");
    // This second base would deliver a good release. Had the check gone on to it after the 500,
    // the phase would be ready and an installer held.
    c.options.built_in_bases = {f.origin + "/feed/good"};
    EXPECT_FALSE(c.check());
    EXPECT_EQ(c.log, "[updates] the update feed at " + f.origin + "/status/500 answered with an error: status 500\n");
    EXPECT_EQ(c.host.snapshot().phase, UpdatePhase::idle);
    EXPECT_EQ(c.held_installer(), std::nullopt);
  }
  {  // 204: nothing newer, the held release dropped
    RealCheck c(f.origin + "/status/204", UpdatePhase::ready);
    // Puts a held release in place by hand, so the 204 has something to drop. Unlike the 500
    // above, "nothing newer" counts as a successful check.
    c.host.locked([](UpdateState& s) { s.held = HeldUpdate{Release{"0.3.0", "", "", json()}, "held bytes"}; });
    EXPECT_TRUE(c.check());
    EXPECT_EQ(c.log, "");
    EXPECT_EQ(c.host.snapshot().phase, UpdatePhase::idle);
    EXPECT_EQ(c.held_installer(), std::nullopt);
  }
  {  // An http base is refused, a closed port is unreachable; the next base answers.
    RealCheck c(http_base);
    // Replaces the list the constructor set. Preferred bases are tried in order and before the
    // built-in one, so the two log lines below come in the same order.
    c.options.preferred_bases = {http_base, closed_port};
    c.options.built_in_bases = {f.origin + "/feed/good"};
    EXPECT_TRUE(c.check());
    std::istringstream lines(c.log);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, "[updates] the updater could not be set up for " + http_base + ": the feed address is not https");
    EXPECT_TRUE(second.starts_with("[updates] " + closed_port + " could not be reached: ")) << second;
    EXPECT_EQ(c.host.snapshot().phase, UpdatePhase::ready);
  }
  {  // Only the CA file it was given: the environment's usual CA settings name the feed's certificate,
     // and the component reads neither.
    ::setenv("SSL_CERT_FILE", f.ca_file.c_str(), 1);
    ::setenv("CURL_CA_BUNDLE", f.ca_file.c_str(), 1);
    RealCheck c(f.origin + "/status/204");
    // Built without a CA file. The same address gave a successful check two blocks up, so the
    // "could not be reached" line here comes from the certificate being refused.
    c.options.make_checker = make_curl_updater();
    EXPECT_FALSE(c.check());
    EXPECT_TRUE(c.log.starts_with("[updates] " + f.origin + "/status/204 could not be reached: ")) << c.log;
    ::unsetenv("SSL_CERT_FILE");
    ::unsetenv("CURL_CA_BUNDLE");
  }
}

TEST(Minisign, RefusesKeysAndSignaturesThatAreNotWellFormed) {
  const auto key = read_minisign_key(keys().release.setting);
  ASSERT_TRUE(key) << key.error();
  // In turn: empty, not Base64, a key file of the right shape whose key line is far too short, and
  // a file without its second line.
  const std::vector<std::string> bad_keys{"", "not base64!", base64("untrusted comment: x\nRWQ=\n"),
                                          base64("just one line")};
  for (const auto& bad : bad_keys) EXPECT_FALSE(read_minisign_key(bad)) << bad;
  EXPECT_TRUE(read_minisign_key(std::string(config::product_config().updater.pubkey))) << "the build's own key";

  const auto small = keys().folder.path() / "small.bin";
  write_file(small, "abc");
  // The version stands between two other tab-separated fields, so it has to be found by its label
  // and not by its place in the comment.
  const auto signature = sign(keys().release, small, "timestamp:1\tversion:0.3.0\tfile:small.bin");
  EXPECT_TRUE(verify_minisign(*key, signature, "abc", "0.3.0"));
  EXPECT_TRUE(verify_minisign(*key, signature, "abc", std::nullopt));
  // No version is asked for here, so the changed last byte is the one thing that can make this
  // fail.
  EXPECT_FALSE(verify_minisign(*key, signature, "abd", std::nullopt));
  // The two messages keep the steps apart: "%%%" fails while decoding, while the next text decodes
  // well but has too few lines for a signature file.
  EXPECT_EQ(verify_minisign(*key, "%%%", "abc", std::nullopt).error(), "the signature is not Base64");
  EXPECT_EQ(verify_minisign(*key, base64("two\nlines"), "abc", std::nullopt).error(),
            "the signature is not a minisign signature");
}

}  // namespace
}  // namespace tq::updates
