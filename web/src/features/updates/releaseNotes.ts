/** Release notes as lines: bullets where a line starts with a list mark, paragraphs otherwise. */

export interface NotesLine {
  text: string;
  bullet: boolean;
}

const LIST_MARK = /^[-•·]\s*/;

export function notesLines(text: string): NotesLine[] {
  return text
    .split(/[\r\n]+/)
    .map((line) => line.trim())
    .filter((line) => line !== "")
    .map((line) => (LIST_MARK.test(line) ? { text: line.replace(LIST_MARK, ""), bullet: true } : { text: line, bullet: false }));
}
