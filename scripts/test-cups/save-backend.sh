#!/bin/sh
# CUPS backend of the test queue: saves each job as @JOBS@/<job-id>.pdf.
# Called without arguments, it tells cupsd what it is; called with a job, it copies the data.
#
# A raw queue hands its backend a job of several documents as their bytes one after another, once,
# when the job is complete. Such a job is cut where one document's end-of-file marker meets the next
# document's header: each document is kept exactly as sent in @JOBS@/<job-id>.documents/<n>.pdf
# (n from 1), and <job-id>.pdf joins their pages (pdfunite), so that one file per job still holds
# every page the job printed. A job of one document is saved as sent, with no documents folder.
if [ $# -eq 0 ]; then
  echo 'direct tqsave "Unknown" "Tallyquill test saver"'
  exit 0
fi
job=$1
out=@JOBS@/$job.pdf
part=@JOBS@/.$job.part
docs=@JOBS@/$job.documents
if [ $# -ge 6 ]; then
  cat "$6" >"$part"
else
  cat >"$part"
fi

# A printer that prints slowly, page by page, for tests of a job stopped while it prints: while
# @JOBS@/../slow-printer exists, each page of a job comes out a second after the one before, as
# @JOBS@/<job-id>.page-<n>.pdf; a job cancelled meanwhile stops where it is (cupsd ends the backend).
if [ -e "@JOBS@/../slow-printer" ]; then
  pages=$(pdfinfo "$part" 2>/dev/null | sed -n 's/^Pages: *//p')
  n=1
  while [ "$n" -le "${pages:-0}" ]; do
    sleep 1
    pdfseparate -f "$n" -l "$n" "$part" "@JOBS@/.$job.page-$n.pdf" && mv "@JOBS@/.$job.page-$n.pdf" "@JOBS@/$job.page-$n.pdf"
    n=$((n + 1))
  done
  rm -f "$part"
  exit 0
fi

count=$(perl -e '
  my ($file, $dir) = @ARGV;
  open(my $in, "<:raw", $file) or die "$file: $!";
  my $all = do { local $/; <$in> };
  my @starts = (0);
  push @starts, pos($all) while $all =~ /%%EOF[\r\n]*(?=%PDF-)/g;
  if (@starts > 1) {
    mkdir $dir or die "$dir: $!";
    push @starts, length $all;
    for my $n (1 .. $#starts) {
      open(my $doc, ">:raw", "$dir/$n.pdf") or die "$dir/$n.pdf: $!";
      print $doc substr($all, $starts[$n - 1], $starts[$n] - $starts[$n - 1]);
      close $doc;
    }
  }
  my $count = @starts > 1 ? $#starts : 1;
  print $count;
' "$part" "$docs")

if [ "${count:-1}" -gt 1 ]; then
  set --
  n=1
  while [ "$n" -le "$count" ]; do
    set -- "$@" "$docs/$n.pdf"
    n=$((n + 1))
  done
  # Documents that are not PDFs a reader accepts stay joined as they came: the job is still saved.
  if pdfunite "$@" "$part.joined" 2>/dev/null; then
    mv "$part.joined" "$part"
  else
    rm -f "$part.joined"
  fi
fi
mv "$part" "$out"
exit 0
