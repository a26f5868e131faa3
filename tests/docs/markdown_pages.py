"""The parts of a markdown page the docs tests look at: its fenced blocks, its prose in paragraphs
(with the inline code spans and link targets in them) and the anchors GitHub gives its headings.

Only what our pages use is understood: ``` and ~~~ fences, ATX and setext headings, inline and
reference links, images, and <a>/<img> tags with href/src/id/name attributes.
"""
import re
from dataclasses import dataclass, field

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})\s*([^`\s]*)")
ATX_HEADING = re.compile(r"^ {0,3}#{1,6}(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$")
SETEXT_RULE = re.compile(r"^ {0,3}(=+|-+)[ \t]*$")
LIST_ITEM = re.compile(r"^\s*(?:[-*+]|\d+[.)])\s")
CODE_SPAN = re.compile(r"(?<!`)(`+)(?!`)(.+?)(?<!`)\1(?!`)", re.S)
LINK_TARGET = re.compile(r"\]\(\s*(<[^>]*>|[^)\s]*)(?:\s+(?:\"[^\"]*\"|'[^']*'))?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
HTML_LINK = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*[\"']([^\"']*)[\"']", re.I)
HTML_ANCHOR = re.compile(r"<[a-z]+\b[^>]*?\b(?:id|name)\s*=\s*[\"']([^\"']*)[\"']", re.I)


@dataclass
class Fence:
    line: int          # the opening line's number
    info: str          # the language after the opening marks, lower case ("" for none)
    lines: list        # (number, text) of every line inside


@dataclass
class Paragraph:
    line: int          # the first line's number
    text: str          # its lines joined with "\n"
    starts: list       # offset in text where each line starts

    def line_of(self, offset):
        number = self.line
        for k, start in enumerate(self.starts):
            if start <= offset:
                number = self.line + k
        return number

    def code_spans(self):
        """(line, content) of each inline code span, its line breaks as spaces."""
        return [(self.line_of(m.start()), m.group(2).replace("\n", " ").strip())
                for m in CODE_SPAN.finditer(self.text)]

    def text_without_code(self):
        """The text with every code span blanked out (offsets kept), where links are found."""
        return CODE_SPAN.sub(lambda m: " " * len(m.group(0)), self.text)

    def link_targets(self):
        """(line, target) of each link and image in the paragraph."""
        text = self.text_without_code()
        found = [(m.start(), m.group(1).strip("<>")) for m in LINK_TARGET.finditer(text)]
        found += [(m.start(), m.group(1)) for m in HTML_LINK.finditer(text)]
        if self.is_reference_definition():
            m = REFERENCE_DEFINITION.match(text)
            found.append((m.start(), m.group(1).strip("<>")))
        return [(self.line_of(offset), target) for offset, target in sorted(found)]

    def is_reference_definition(self):
        return REFERENCE_DEFINITION.match(self.text) is not None


@dataclass
class Page:
    path: str
    fences: list = field(default_factory=list)
    paragraphs: list = field(default_factory=list)
    headings: list = field(default_factory=list)   # (line, text)
    anchors: dict = field(default_factory=dict)     # anchor -> line


def slug(heading):
    """GitHub's anchor of a heading: its text as rendered, lower case, punctuation dropped,
    every space a "-" (runs are not merged: "a — b" is "a--b")."""
    text = re.sub(r"!\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text)
    text = text.strip().lower()
    return "".join("-" if ch == " " else ch for ch in text
                   if ch.isalnum() or ch in "-_ ")


def parse(path):
    page = Page(path)
    lines = open(path, encoding="utf-8").read().splitlines()
    fence = None            # the open fence: (marks, Fence)
    paragraph = []          # (number, text) of the paragraph being gathered

    def close_paragraph():
        if paragraph:
            starts, offset = [], 0
            for _, text in paragraph:
                starts.append(offset)
                offset += len(text) + 1
            page.paragraphs.append(Paragraph(paragraph[0][0], "\n".join(t for _, t in paragraph),
                                             starts))
            paragraph.clear()

    for number, line in enumerate(lines, 1):
        if fence:
            marks, block = fence
            if line.strip().startswith(marks[0] * len(marks)) and \
                    line.strip().strip(marks[0]) == "":
                fence = None
            else:
                block.lines.append((number, line))
            continue
        opening = FENCE.match(line)
        if opening:
            close_paragraph()
            block = Fence(number, opening.group(2).lower(), [])
            page.fences.append(block)
            fence = (opening.group(1), block)
            continue
        if not line.strip():
            close_paragraph()
            continue
        heading = ATX_HEADING.match(line)
        if heading:
            close_paragraph()
            page.headings.append((number, heading.group(1) or ""))
            paragraph.append((number, heading.group(1) or ""))
            close_paragraph()
            continue
        rule = SETEXT_RULE.match(line)
        if rule and len(paragraph) == 1 and not paragraph[0][1].lstrip().startswith(("|", "-", "*")):
            page.headings.append(paragraph[0])
            close_paragraph()
            continue
        if line.lstrip().startswith("|") or LIST_ITEM.match(line) or REFERENCE_DEFINITION.match(line):
            close_paragraph()   # a table row, list item or link definition stands on its own
        paragraph.append((number, line))
    close_paragraph()

    used = {}
    for number, text in page.headings:
        base = slug(text)
        anchor = base if base not in used else f"{base}-{used[base]}"
        used[base] = used.get(base, 0) + 1
        page.anchors.setdefault(anchor, number)
    for paragraph in page.paragraphs:
        for m in HTML_ANCHOR.finditer(paragraph.text_without_code()):
            page.anchors.setdefault(m.group(1), paragraph.line_of(m.start()))
    return page
