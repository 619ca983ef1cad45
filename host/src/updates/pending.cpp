/*
 * Carries an install attempt across a restart of the program. write_pending_install forms the JSON
 * text and overwrites the file; at the next start read_pending_install takes the bytes, removes
 * the file and hands them to parse_pending. status_at_start then compares the record with the
 * running version to choose the first status. Failures while reading all become "no record",
 * whereas writing returns a text that says what went wrong.
 */
#include "updates/pending.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <fstream>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

namespace tq::updates {
namespace {

using json = nlohmann::json;

constexpr std::array<std::string_view, 3> kKeys = {"from", "to", "at"};

std::optional<std::string> read_whole_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    // A signal arrived before any byte was read; this is not a failure, so the read is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;  // a folder, or a read error
    }
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace

std::string pending_to_json(const Pending& pending) {
  // The ordered variant keeps insertion order; plain json would sort the keys as at, from, to.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["from"] = pending.from;
  out["to"] = pending.to;
  out["at"] = pending.at;
  return out.dump();
}

std::optional<Pending> parse_pending(std::string_view bytes) {
  // nlohmann keeps the last of two equal keys without a word, so the parser's own key events are
  // watched: a record that names a version twice cannot be trusted.
  bool repeated = false;
  std::set<std::string, std::less<>> seen;
  const json::parser_callback_t watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    // Depth 1 is the outermost object's own keys, so {"x":{"from":"a"},"from":"b"} does not count
    // as a repeat.
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      const auto& key = parsed.get_ref<const std::string&>();
      const bool known = std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
      if (known && !seen.insert(key).second) repeated = true;
    }
    // Returning true keeps the value in the document; the callback only observes.
    return true;
  };
  const json document = json::parse(bytes.begin(), bytes.end(), watch_keys, /*allow_exceptions=*/false);
  if (document.is_discarded() || repeated || !document.is_object()) return std::nullopt;

  const auto from = document.find("from");
  const auto to = document.find("to");
  const auto at = document.find("at");
  if (from == document.end() || to == document.end() || at == document.end()) return std::nullopt;
  // The parser stores a non-negative integer as unsigned, but one too large for 64 bits as
  // floating point, so 18446744073709551616 is refused here instead of wrapping.
  if (!from->is_string() || !to->is_string() || !at->is_number_unsigned()) return std::nullopt;
  return Pending{from->get<std::string>(), to->get<std::string>(), at->get<std::uint64_t>()};
}

std::expected<void, std::string> write_pending_install(const std::filesystem::path& data_folder,
                                                       const Pending& pending) {
  std::error_code ec;
  std::filesystem::create_directories(data_folder, ec);
  if (ec) return std::unexpected(data_folder.string() + ": " + ec.message());
  std::string text;
  // dump() throws on text that is not valid UTF-8. Forming the text before the file is opened
  // means such a failure leaves an earlier record untouched.
  try {
    text = pending_to_json(pending);
  } catch (const std::exception& error) {
    return std::unexpected(std::string("the record could not be formed: ") + error.what());
  }
  const auto file = data_folder / kPendingFileName;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a full disk may show only now. The stream also stays failed if
  // the open did, which lets one test afterwards cover open, write and close.
  out.close();
  if (!out) return std::unexpected(file.string() + ": the record could not be written");
  return {};
}

std::optional<Pending> read_pending_install(const std::filesystem::path& data_folder) {
  const auto file = data_folder / kPendingFileName;
  auto bytes = read_whole_file(file);
  if (!bytes) return std::nullopt;
  // The bytes are already in memory, so a record that does not parse is removed too; a file that
  // could not be read stays.
  delete_pending_install(data_folder);
  return parse_pending(*bytes);
}

void delete_pending_install(const std::filesystem::path& data_folder) {
  std::error_code ignored;
  std::filesystem::remove(data_folder / kPendingFileName, ignored);
}

UpdateStatus status_at_start(InstallMode install, const std::optional<Pending>& pending,
                             std::string_view running_version, const lib::ErrorWriter& write_error) {
  UpdateStatus status;
  status.install = install;
  if (!pending) return status;
  // With a record from "1.4.0" to "1.5.0", running "1.5.0" gives an idle status updated from
  // "1.4.0"; running anything else is reported as a failed install of "1.5.0".
  if (pending->to == running_version) {
    status.updated_from = pending->from;
    return status;
  }
  // An empty writer is allowed: the line is skipped and the error status is still returned.
  if (write_error)
    write_error("[updates] the update to " + pending->to + " did not install; still " + std::string(running_version) +
                "\n");
  status.phase = UpdatePhase::error;
  status.error = UpdateErrorStep::install;
  status.version = pending->to;
  return status;
}

}  // namespace tq::updates
