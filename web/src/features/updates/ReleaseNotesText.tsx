import { notesLines } from "./releaseNotes";

/** Release notes: list lines as bullets, every line its own paragraph in its own direction. */
export function ReleaseNotesText({ text }: { text: string }) {
  return (
    <div className="flex flex-col gap-1.5 text-sm text-fg" data-release-notes="">
      {notesLines(text).map((line, index) =>
        line.bullet ? (
          <p key={index} dir="auto" className="flex items-baseline gap-2" data-notes-bullet="">
            <span aria-hidden="true" className="text-fg-subtle">•</span>
            <span className="min-w-0 break-words">{line.text}</span>
          </p>
        ) : (
          <p key={index} dir="auto" className="break-words" data-notes-paragraph="">
            {line.text}
          </p>
        ),
      )}
    </div>
  );
}
