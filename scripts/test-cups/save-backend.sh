#!/bin/sh
# CUPS backend of the test queue: saves each job's document as @JOBS@/<job-id>.pdf.
# Called without arguments, it tells cupsd what it is; called with a job, it copies the data.
if [ $# -eq 0 ]; then
  echo 'direct tqsave "Unknown" "Tallyquill test saver"'
  exit 0
fi
job=$1
out=@JOBS@/$job.pdf
if [ $# -ge 6 ]; then
  cat "$6" >"$out.part"
else
  cat >"$out.part"
fi
mv "$out.part" "$out"
exit 0
