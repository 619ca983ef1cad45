/** A version number as a small monospaced chip, always left to right. */
export function VersionChip({ version }: { version: string }) {
  return (
    <span dir="ltr" className="inline-flex h-4 shrink-0 items-center rounded-sm bg-surface-2 px-1 font-mono text-2xs text-fg-muted" data-version-chip="">
      {version}
    </span>
  );
}
