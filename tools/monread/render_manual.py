#!/usr/bin/python3
"""monread's manual from its one source, docs/monread.md: the --help text and the manual page.

The page keeps to a small markdown: "# " a title, "## " sections, "### " subsections, paragraphs, "- " lists (their
lines after the first indented), tables of two columns, fenced blocks, and inline `code`,
**bold**, *italics* and [links](page.md). HTML comments are left out. --help is the sections
named in HELP_SECTIONS, wrapped to HELP_WIDTH columns; the manual page is every section.

  render_manual.py SOURCE --help-cpp OUT.cpp --man OUT.1 --version VERSION   (the build)
  render_manual.py SOURCE --print help|man [--version VERSION]
"""
import argparse
import re
import sys
import textwrap

HELP_SECTIONS = ("SYNOPSIS", "NAME", "INPUT FORMATS", "OPTIONS", "EXAMPLES", "EXIT STATUS")
HELP_WIDTH = 79
HELP_LABEL = 17  # the column of an option's text in --help, after two blanks
RAW_DELIMITER = "manual"


# ------------------------------------------------------------------------------------------
# The source, as sections of blocks

def parse(text):
    """[(section, [block])]; a block is ("para", text), ("list", [item]), ("table", [(a, b)]),
    ("fence", [line]) or ("sub", heading)."""
    text = re.sub(r"<!--.*?-->\n?", "", text, flags=re.S)
    lines = text.split("\n")
    sections = []
    blocks = None
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```"):
            end = i + 1
            while end < len(lines) and not lines[end].startswith("```"):
                end += 1
            if end == len(lines):
                raise ValueError(f"line {i + 1}: a fenced block that is never closed")
            current(blocks, i).append(("fence", lines[i + 1:end]))
            i = end + 1
        elif line.startswith("## "):
            blocks = []
            sections.append((line[3:].strip(), blocks))
            i += 1
        elif line.startswith("### "):
            current(blocks, i).append(("sub", line[4:].strip()))
            i += 1
        elif line.startswith("# ") or not line.strip():
            i += 1
        elif line.startswith("#"):
            raise ValueError(f"line {i + 1}: a heading this page does not use: {line}")
        elif line.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(table_cells(lines[i], i))
                i += 1
            if len(rows) < 2 or not re.fullmatch(r"-+", rows[1][0].replace(":", "")):
                raise ValueError(f"line {i}: a table without its header row")
            current(blocks, i).append(("table", rows[2:]))
        elif line.startswith("- "):
            items = []
            while i < len(lines) and (lines[i].startswith("- ") or lines[i].startswith("  ")):
                if lines[i].startswith("- "):
                    items.append(lines[i][2:].strip())
                else:
                    items[-1] += " " + lines[i].strip()
                i += 1
            current(blocks, i).append(("list", items))
        else:
            start = i
            while i < len(lines) and lines[i].strip() and not re.match(r"```|#|\||- ", lines[i]):
                i += 1
            current(blocks, start).append(("para", " ".join(l.strip() for l in lines[start:i])))
    return sections


def current(blocks, i):
    if blocks is None:
        raise ValueError(f"line {i + 1}: text before the first section")
    return blocks


def table_cells(line, i):
    cells = [c.strip().replace("\\|", "|") for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
    if len(cells) != 2:
        raise ValueError(f"line {i + 1}: a table row of {len(cells)} columns, not 2")
    return cells


INLINE = re.compile(r"`([^`]+)`|\*\*(.+?)\*\*|\*(.+?)\*|\[([^\]]+)\]\(([^)]+)\)")


def spans(text):
    """The text as (style, text) pairs: style "" (plain), "code", "bold" or "italic"; a link is
    its text and, after it, where it leads."""
    out = []
    pos = 0
    for m in INLINE.finditer(text):
        out.append(("", text[pos:m.start()]))
        code, bold, italic, link, target = m.groups()
        if code is not None:
            out.append(("code", code))
        elif bold is not None:
            out.append(("bold", bold))
        elif italic is not None:
            out.append(("italic", italic))
        else:
            out.append(("", link + " (" + link_target(target) + ")"))
        pos = m.end()
    out.append(("", text[pos:]))
    return [s for s in out if s[1]]


def link_target(target):
    # Pages beside this one are under docs/ of the repository, which is how a reader of the
    # installed manual finds them.
    if re.match(r"[a-z]+:", target) or target.startswith("/"):
        return target
    return "docs/" + target if not target.startswith("../") else target[3:]


# ------------------------------------------------------------------------------------------
# --help

def plain(text):
    return "".join(t for _, t in spans(text))


def wrap(text, indent, hang=None, width=HELP_WIDTH):
    return textwrap.wrap(text, width=width, initial_indent=indent,
                         subsequent_indent=indent if hang is None else hang,
                         break_long_words=False, break_on_hyphens=False) or [indent.rstrip()]


def render_help(sections):
    found = dict(sections)
    missing = [name for name in HELP_SECTIONS if name not in found]
    if missing:
        raise ValueError("the manual has no section " + ", ".join(missing))
    out = []
    fence = [b for b in found["SYNOPSIS"] if b[0] == "fence"]
    for n, line in enumerate(fence[0][1] if fence else []):
        out.append(("Usage: " if n == 0 else "       ") + line)
    name = plain(found["NAME"][0][1])
    summary = name.split(" — ", 1)[-1]
    out.append(summary[:1].upper() + summary[1:] + ".")
    for section in HELP_SECTIONS[2:]:
        out.append("")
        out.append(section[:1] + section[1:].lower() + ":")
        blocks = found[section]
        for n, (kind, body) in enumerate(blocks):
            apart = n > 0 and blocks[n - 1][0] != "sub"
            out.extend([""] * apart + help_block(kind, body))
    out.append("")
    out.append("The whole manual: man monread, or docs/monread.md.")
    return "\n".join(out) + "\n"


def help_block(kind, body):
    if kind == "para":
        return wrap(plain(body), "")
    if kind == "list":
        return [l for item in body for l in wrap(plain(item), "  - ", "    ")]
    if kind == "fence":
        return ["  " + l if l else "" for l in body]
    if kind == "sub":
        return [plain(body) + ":"]
    lines = []
    hang = " " * (2 + HELP_LABEL)
    for label, text in body:
        label = plain(label)
        if len(label) < HELP_LABEL:
            lines.extend(wrap(plain(text), "  " + label.ljust(HELP_LABEL), hang))
        else:
            lines.append("  " + label)
            lines.extend(wrap(plain(text), hang))
    return lines


def help_cpp(text):
    if ")" + RAW_DELIMITER + '"' in text:
        raise ValueError("the help text holds the raw string's delimiter")
    return ("// Made by tools/monread/render_manual.py from docs/monread.md when the build runs:\n"
            "// edit that page, not this file.\n"
            '#include "help_text.h"\n\n'
            "namespace monread {\n\n"
            f'const std::string_view kHelpText = R"{RAW_DELIMITER}({text}){RAW_DELIMITER}";\n\n'
            "}  // namespace monread\n")


# ------------------------------------------------------------------------------------------
# The manual page

ROFF_CHARS = {"\\": r"\e", "-": r"\-", "'": r"\(aq", "`": r"\(ga", "^": r"\(ha", "~": r"\(ti"}


def roff_text(text):
    out = []
    for c in text:
        if c in ROFF_CHARS:
            out.append(ROFF_CHARS[c])
        elif ord(c) > 126:
            out.append(f"\\[u{ord(c):04X}]")
        else:
            out.append(c)
    return "".join(out)


def roff_line(text):
    # A line that starts with a dot or a quote would be read as a request.
    return "\\&" + text if text[:1] in (".", "'") else text


FONTS = {"": None, "code": "B", "bold": "B", "italic": "I"}


def roff_inline(text):
    out = []
    for style, part in spans(text):
        font = FONTS[style]
        out.append(f"\\f{font}{roff_text(part)}\\fR" if font else roff_text(part))
    return roff_line("".join(out))


def render_man(sections, version):
    out = [f'.TH MONREAD 1 "2026" "monrd {version}" "User Commands"']
    for name, blocks in sections:
        out.append(".SH " + name)
        for n, (kind, body) in enumerate(blocks):
            if name == "NAME" and kind == "para":
                out.append(roff_inline(body.replace(" — ", " - ", 1)))
            elif kind == "para":
                if n:
                    out.append(".PP")
                out.append(roff_inline(body))
            elif kind == "sub":
                out.append(".SS " + roff_inline(body))
            elif kind == "list":
                for item in body:
                    out.append(".IP \\(bu 2")
                    out.append(roff_inline(item))
            elif kind == "table":
                for label, text in body:
                    out.append(".TP")
                    out.append(roff_inline(label))
                    out.append(roff_inline(text))
            else:
                if n:
                    out.append(".PP")
                out.append(".RS 4" if name != "SYNOPSIS" else ".RS 0")
                out.append(".nf")
                out.extend(roff_line(roff_text(installed(l))) if l else "\\&" for l in body)
                out.append(".fi")
                out.append(".RE")
    return "\n".join(out) + "\n"


def installed(line):
    # The examples run the build's monread, as the tests do; the installed manual's is on PATH.
    return re.sub(r"^\$ build/bin/monread\b", "$ monread", line)


# ------------------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("--help-cpp", metavar="OUT")
    parser.add_argument("--man", metavar="OUT")
    parser.add_argument("--version", default="")
    parser.add_argument("--print", choices=("help", "man"))
    args = parser.parse_args()
    try:
        sections = parse(open(args.source, encoding="utf-8").read())
        help_text = render_help(sections)
        man = render_man(sections, args.version)
    except ValueError as e:
        sys.exit(f"{args.source}: {e}")
    if args.help_cpp:
        write(args.help_cpp, help_cpp(help_text))
    if args.man:
        write(args.man, man)
    if args.print:
        sys.stdout.write(help_text if args.print == "help" else man)


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
