#!/usr/bin/python3
"""Checks that what the docs point at is there: README.md and every docs/*.md (or the pages
given), each fault reported as FILE:LINE: what is wrong.

Usage: check_docs.py --root TOP [--build-dir BUILD [--build-kind full|partial]] [--monread MONREAD]
                     [--ctest CTEST] [PAGE]...

The docs describe the default build, with every door and the benchmarks. A build that leaves
some out (--build-kind partial: a sanitizer build, no PostgreSQL, no benchmarks) lacks some of
the build paths, tests and labels the docs name: these two checks are then left out.

What is checked, and the rules for what counts:
- Links and images (markdown, reference definitions, <a href>/<img src>): a relative target
  resolves, from the page's folder, to a file or folder of the repository (not outside it), and
  its #anchor to a heading of that page (GitHub's slugs: lower case, punctuation dropped, each
  space a "-", a repeated heading "-1", "-2") or an id/name attribute; "#anchor" alone to a
  heading of the page itself. Anchors of files other than .md are not checked. A link starting
  with "/" or "file:", or a web link into a GitHub copy of this repository (".../monrd/blob/",
  "/tree/", "/raw/"), is refused: links into the repository are relative. Other web links and
  mailto: are not followed (the tests run without a network).
- Paths: an inline code span, or a word of a shell command in a fence, is a repository path when
  its first component is a top-level file or folder of the repository (`tools/...`, `README.md`,
  `.ci/run`; a span's first word only, so `bench/x.sh [RUNS]` names bench/x.sh); it must be a
  file or folder of the repository (git's tracked and untracked-not-ignored files; the tree when
  TOP is no git checkout), a folder where it ends in "/". A path starting with `build/` names the
  build tree and must exist in BUILD. A path is cut at its first placeholder component (one with
  <, >, *, ?, [, {, $, "…", "...", or written in capitals such as NAME), and what comes before is
  checked. Everything else is not a repository path and is not checked: system paths (/usr/...,
  /etc/...), ~ and $VAR paths, paths under an install prefix (lib/..., share/...), include names
  (monrd/monrd.h), and names relative to a folder named just before.
- monread options: in a command line that runs monread (a fence's shell line, or a code span
  starting with monread; "$ " lines only in a fence that has them), the options before the input
  format or "--"; and a code span that starts with an option (`--jobs N`, `-c amount`) when the
  last program the paragraph names before it is monread, or it names none. They must be options
  monread takes: those its --help lists, or the option tables of tools/monread/. A span after
  another program's name (cmake, ctest, pip, dpkg, psql, pytest, dask, ...) is that program's
  and is not checked; so is `-DNAME=VALUE`, CMake's (its name is checked as below). The programs
  a paragraph names are found in its text and its code spans alike.
- ctest: `ctest -R/-E REGEX` and `-L/-LE REGEX` in command lines must match a test name or label
  of BUILD (ctest -N, ctest --print-labels).
- MONRD_*/MONREAD_* names anywhere: a CMake option or cache variable of the CMake files (the
  only kind taken after -D), another variable the CMake files set, an environment variable the
  code reads (a "NAME" string in C, C++ or Python code, $NAME in a shell script), or a macro the
  public headers define (api/include).
- Counts of the currency list in prose (not in code, whose examples run): "N currencies",
  "N-currency", "one of the N" is the list's count (modules/currency/currency_list.def); "N input
  formats", "N formats", "all N" the formats of one module or of both (the count, or twice it).
Shell fences are those marked sh, bash, shell, console or text, or not marked; the lines of
cpp, python, sql and other fences are searched only for MONRD_ names.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import urllib.parse

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markdown_pages  # noqa: E402

SHELL_FENCES = {"", "sh", "bash", "shell", "console", "text"}
OTHER_PROGRAMS = {"cmake", "ctest", "cpack", "pip", "pip3", "dpkg", "apt", "apt-get", "psql",
                  "pg_config", "pg_ctl", "initdb", "postgres", "pytest", "python", "python3",
                  "dask", "dask-scheduler", "dask-worker", "sqlite3", "localedef", "pkg-config",
                  "git", "gcc", "g++", "clang", "clang++", "c++", "make", "ninja", "monrd_bench",
                  "pyspark", "spark", "valgrind", "perf", "sudo", "curl", "xsv", "csvcut",
                  "docker", "ld", "nm", "objdump", "readelf", "gdb"}
COMMAND_PREFIXES = {"sudo", "env", "time", "exec", "nice", "command"}
PROGRAM_WORD = re.compile(r"(?<![\w/.-])([A-Za-z][\w+.-]*)(?![\w/-])")
NAME = re.compile(r"(?<![\w$])(?:-D\s*)?(MONRD|MONREAD)_[A-Z0-9_]*[A-Z0-9](?![\w])")
PLACEHOLDER = re.compile(r"[<>*?\[{$]|…|\.\.\.|^[A-Z][A-Z0-9_]*$")
OPTION = re.compile(r"^--?[A-Za-z]")
CURRENCY_COUNT = re.compile(r"\b(\d+)[ -]currenc(?:y|ies)\b|\bone of the (\d+)\b")
FORMAT_COUNT = re.compile(r"\b(\d+) (?:input )?formats\b|\ball (\d+)\b")
GITHUB_COPY = re.compile(r"^https?://github\.com/[^/]+/monrd/(?:blob|tree|raw)/", re.I)


class Faults:
    def __init__(self):
        self.lines = []

    def add(self, page, line, message):
        self.lines.append(f"{page}:{line}: {message}")


# -- what the repository and the build hold --------------------------------------------------

def repository_files(root):
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], capture_output=True, check=True).stdout
        files = {f for f in listed.decode().split("\0") if f and os.path.exists(os.path.join(root, f))}
    except (OSError, subprocess.CalledProcessError):
        files = set()
        for folder, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if d != ".git"]
            files.update(os.path.relpath(os.path.join(folder, n), root) for n in names)
    folders = {os.path.dirname(f) for f in files}
    for f in list(folders):
        while f:
            f = os.path.dirname(f)
            folders.add(f)
    folders.discard("")
    return files, folders


def monread_options(monread, root):
    """(every option, the options that take a value)."""
    options, valued = set(), set()
    if monread:
        text = subprocess.run([monread, "--help"], capture_output=True, text=True).stdout
        placeholders = set()
        for line in text.splitlines():
            column = re.match(r"^  (-\S.*?)(?:\s{2,}|$)", line)
            for entry in column.group(1).split(", ") if column else []:
                words = entry.split()
                if len(words) == 2 and OPTION.match(words[0]) and words[1].isupper():
                    valued.add(words[0])
                    placeholders.add(words[1].split("=")[0])
        for m in re.finditer(r"(?<![\w-])(--?[A-Za-z][\w-]*)(?: ([A-Z]+)\b)?", text):
            options.add(m.group(1))
            if m.group(2) in placeholders:
                valued.add(m.group(1))
    for name in ("command_line.cpp", "csv_command_line.cpp"):
        path = os.path.join(root, "tools", "monread", name)
        if os.path.exists(path):
            options.update(re.findall(r"\"(--?[A-Za-z][\w-]*)\"", open(path, encoding="utf-8").read()))
    return options, valued


def ctest_names(ctest, build):
    """(test names, labels) of the build."""
    listing = subprocess.run([ctest, "--test-dir", build, "-N"], capture_output=True, text=True).stdout
    names = set(re.findall(r"^\s*Test\s+#\d+: (\S+)", listing, re.M))
    labels_text = subprocess.run([ctest, "--test-dir", build, "--print-labels"],
                                 capture_output=True, text=True).stdout
    labels = set()
    if "All Labels:" in labels_text:
        labels = {l.strip() for l in labels_text.split("All Labels:", 1)[1].splitlines() if l.strip()}
    return names, labels


def known_names(root, files):
    """(CMake options and cache variables, other CMake variables, environment variables read,
    public macros)."""
    cmake, variables, environment, macros = set(), set(), set(), set()
    for f in files:
        path = os.path.join(root, f)
        base = os.path.basename(f)
        try:
            if base == "CMakeLists.txt" or base.endswith(".cmake"):
                text = open(path, encoding="utf-8").read()
                cmake.update(re.findall(r"\boption\(\s*((?:MONRD|MONREAD)_\w+)", text))
                for m in re.finditer(r"\bset\(\s*((?:MONRD|MONREAD)_\w+)\b((?:[^()]|\([^()]*\))*)\)", text):
                    if re.search(r"\bCACHE\b", m.group(2)) and "INTERNAL" not in m.group(2):
                        cmake.add(m.group(1))
                    else:
                        variables.add(m.group(1))
            elif base.endswith((".c", ".cc", ".cpp", ".h", ".hpp", ".py", ".h.in")):
                text = open(path, encoding="utf-8", errors="replace").read()
                environment.update(re.findall(r"[\"']((?:MONRD|MONREAD)_\w+)[\"']", text))
                if f.startswith("api/include/"):
                    macros.update(re.findall(r"#\s*define\s+((?:MONRD|MONREAD)_\w+)", text))
            elif base.endswith(".sh") or f.startswith(".ci/"):
                text = open(path, encoding="utf-8", errors="replace").read()
                environment.update(re.findall(r"\$\{?((?:MONRD|MONREAD)_\w+)", text))
        except OSError:
            continue
    return cmake, variables, environment, macros


def currency_count(root):
    """How many currencies the currency list holds, or None without one."""
    try:
        text = open(os.path.join(root, "modules", "currency", "currency_list.def"), encoding="utf-8").read()
    except OSError:
        return None
    return len(re.findall(r"^CURRENCY\(", text, re.M))


# -- shell command lines ----------------------------------------------------------------------

def split_commands(line):
    """The commands of a shell line, each a list of words (assignments and redirections dropped,
    the program first), and the assignments' values."""
    lexer = shlex.shlex(line, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    try:
        words = list(lexer)
    except ValueError:
        return [], []
    commands, values, current, redirect = [], [], [], False
    for word in words:
        if redirect:
            redirect = False
            continue
        if word and set(word) <= set("|&;()"):
            commands.append(current)
            current = []
        elif word and set(word) <= set("<>"):
            redirect = True
        elif not current and re.match(r"^[A-Za-z_]\w*=", word):
            values.append(word.split("=", 1)[1])
        elif not current and word in COMMAND_PREFIXES:
            continue
        else:
            current.append(word)
    commands.append(current)
    return [c for c in commands if c], values


def shell_lines(fence):
    """(number, text) of the command lines of a shell fence, continuations joined."""
    prompted = any(text.startswith("$ ") for _, text in fence.lines)
    result, pending = [], None
    for number, text in fence.lines:
        if pending:
            start, joined = pending
            text, number = joined + " " + text, start
        elif prompted:
            if not text.startswith("$ "):
                continue
            text = text[2:]
        if text.endswith("\\"):
            pending = (number, text[:-1])
            continue
        pending = None
        if text.strip() and not text.lstrip().startswith("#"):
            result.append((number, text))
    return result


def program_of(word):
    return os.path.basename(word)


class Checker:
    def __init__(self, args):
        self.root = os.path.abspath(args.root)
        complete = args.build_dir and args.build_kind == "full"
        self.build = os.path.abspath(args.build_dir) if complete else None
        self.files, self.folders = repository_files(self.root)
        self.top = {p.split("/", 1)[0] for p in self.files}
        self.options, self.valued = monread_options(args.monread, self.root)
        self.tests, self.labels = (ctest_names(args.ctest, self.build) if self.build else (None, None))
        self.cmake, self.variables, self.environment, self.macros = known_names(self.root, self.files)
        self.currencies = currency_count(self.root)
        self.faults = Faults()
        self.pages = {}
        self.checked = dict.fromkeys(("links", "paths", "monread options", "ctest selections",
                                      "MONRD names"), 0)

    def page(self, relative):
        if relative not in self.pages:
            self.pages[relative] = markdown_pages.parse(os.path.join(self.root, relative))
        return self.pages[relative]

    # links
    def check_link(self, name, line, target):
        if not target or target.startswith("mailto:"):
            return
        if target.startswith("/") or target.lower().startswith("file:") or GITHUB_COPY.match(target):
            self.faults.add(name, line, f"link {target}: an absolute link into the repository "
                                        "(write it relative to the page)")
            return
        if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
            return
        self.checked["links"] += 1
        path, _, anchor = target.partition("#")
        path = urllib.parse.unquote(path)
        if path:
            resolved = os.path.normpath(os.path.join(os.path.dirname(name), path))
            if resolved.startswith(".."):
                self.faults.add(name, line, f"link {target}: leads out of the repository")
                return
            if resolved not in self.files and resolved not in self.folders and resolved != ".":
                self.faults.add(name, line, f"link {target}: no file or folder {resolved} in the repository")
                return
        else:
            resolved = name
        if anchor and resolved.endswith(".md"):
            anchors = self.page(resolved).anchors
            if urllib.parse.unquote(anchor) not in anchors:
                self.faults.add(name, line, f"link {target}: {resolved} has no heading with the anchor "
                                            f"#{anchor}")

    # paths
    def check_path(self, name, line, word):
        word = word.rstrip(".,:;)")
        while word.startswith("./"):
            word = word[2:]
        if "/" not in word and word not in self.files:
            return
        parts = word.split("/")
        first = parts[0]
        if first != "build" and first not in self.top:
            return
        kept = []
        for part in parts:
            if PLACEHOLDER.search(part):
                break
            kept.append(part)
        self.checked["paths"] += 1
        folder = word.endswith("/") or len(kept) < len(parts)
        path = "/".join(p for p in kept if p)
        if first == "build":
            if self.build is None:
                return
            rest = path[len("build"):].lstrip("/")
            on_disk = os.path.join(self.build, rest)
            if not os.path.exists(on_disk) or (folder and not os.path.isdir(on_disk)):
                self.faults.add(name, line, f"{word}: not in the build tree ({on_disk} does not exist)")
            return
        if folder and len(kept) < len(parts):
            ok = path in self.folders or path in self.top
        elif folder:
            ok = path in self.folders
        else:
            ok = path in self.files or path in self.folders
        if not ok:
            what = "no folder" if word.endswith("/") else "no file or folder"
            self.faults.add(name, line, f"{word}: {what} {path} in the repository")

    # monread and ctest
    def check_monread_args(self, name, line, args):
        k = 0
        while k < len(args):
            arg = args[k]
            if arg == "--" or not OPTION.match(arg):
                return
            option = arg.split("=", 1)[0] if arg.startswith("--") else arg[:2]
            self.checked["monread options"] += 1
            if option not in self.options:
                self.faults.add(name, line, f"monread has no option {option} (as in \"{arg}\")")
            elif option in self.valued and (option == arg):
                k += 1
            k += 1

    def check_ctest_args(self, name, line, args):
        if self.tests is None:
            return
        kinds = {"-R": "tests", "--tests-regex": "tests", "-E": "tests", "--exclude-regex": "tests",
                 "-L": "labels", "--label-regex": "labels", "-LE": "labels", "--label-exclude": "labels"}
        for k, arg in enumerate(args):
            option, _, value = arg.partition("=")
            if option not in kinds:
                continue
            if not value:
                if k + 1 >= len(args):
                    continue
                value = args[k + 1]
            self.checked["ctest selections"] += 1
            pool = self.tests if kinds[option] == "tests" else self.labels
            try:
                matched = any(re.search(value, n) for n in pool)
            except re.error:
                matched = False
            if not matched:
                what = "test name" if kinds[option] == "tests" else "label"
                self.faults.add(name, line, f"ctest {option} {value}: matches no {what} of the build")

    def check_command(self, name, line, words, check_paths):
        program = program_of(words[0])
        if check_paths:
            for word in words:
                self.check_path(name, line, word)
        if program == "monread":
            self.check_monread_args(name, line, words[1:])
        elif program == "ctest":
            self.check_ctest_args(name, line, words[1:])

    def check_names(self, name, line, text):
        for m in NAME.finditer(text):
            word = m.group(0)
            variable = re.sub(r"^-D\s*", "", word)
            self.checked["MONRD names"] += 1
            if word.startswith("-D"):
                if variable not in self.cmake:
                    self.faults.add(name, line, f"-D{variable}: no CMake option or cache variable "
                                                f"{variable} in the CMake files")
            elif variable not in self.cmake | self.variables | self.environment | self.macros:
                self.faults.add(name, line, f"{variable}: neither a CMake option or variable, an "
                                            "environment variable the code reads, nor a macro of the API")

    # a page
    def check_page(self, name):
        page = self.page(name)
        for paragraph in page.paragraphs:
            for line, target in paragraph.link_targets():
                self.check_link(name, line, target)
            for k, text in enumerate(paragraph.text.split("\n")):
                self.check_names(name, paragraph.line + k, text)
            self.check_spans(name, paragraph)
            self.check_counts(name, paragraph)
        for fence in page.fences:
            for number, text in fence.lines:
                self.check_names(name, number, text)
            if fence.info not in SHELL_FENCES:
                continue
            for number, text in shell_lines(fence):
                commands, values = split_commands(text)
                for value in values:
                    self.check_path(name, number, value)
                for words in commands:
                    self.check_command(name, number, words, check_paths=True)

    def check_counts(self, name, paragraph):
        if self.currencies is None:
            return
        n = self.currencies
        prose = markdown_pages.CODE_SPAN.sub(lambda m: " " * len(m.group(0)), paragraph.text)
        for pattern, allowed, what in ((CURRENCY_COUNT, {n}, "currencies"),
                                       (FORMAT_COUNT, {n, 2 * n}, "input formats")):
            for m in pattern.finditer(prose):
                said = int(m.group(1) or m.group(2))
                if said not in allowed:
                    self.faults.add(name, paragraph.line_of(m.start()),
                                    f"{m.group(0)!r}: the currency list has {n} currencies "
                                    f"({2 * n} input formats)")

    def check_spans(self, name, paragraph):
        for m in markdown_pages.CODE_SPAN.finditer(paragraph.text):
            line = paragraph.line_of(m.start())
            content = m.group(2).replace("\n", " ").strip()
            commands, _ = split_commands(content)
            words = commands[0] if commands else content.split()
            if not words:
                continue
            if words[0].startswith("-D"):
                continue    # -DNAME=VALUE is CMake's (its name is checked with the MONRD_ names)
            if OPTION.match(words[0]):
                before = [w.lower() for w in PROGRAM_WORD.findall(paragraph.text[:m.start()])]
                named = [w for w in before if w == "monread" or w in OTHER_PROGRAMS]
                if not named or named[-1] == "monread":
                    self.check_monread_args(name, line, words)
            elif program_of(words[0]) in ("monread", "ctest"):
                self.check_command(name, line, words, check_paths=False)
                self.check_path(name, line, words[0])
            else:
                self.check_path(name, line, content.split()[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--build-dir")
    parser.add_argument("--build-kind", choices=("full", "partial"), default="full")
    parser.add_argument("--monread")
    parser.add_argument("--ctest", default="ctest")
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    checker = Checker(args)
    pages = args.pages or (["README.md"] + sorted(
        "docs/" + f for f in os.listdir(os.path.join(checker.root, "docs")) if f.endswith(".md"))
        if os.path.isdir(os.path.join(checker.root, "docs")) else ["README.md"])
    for name in pages:
        checker.check_page(os.path.relpath(os.path.join(checker.root, name), checker.root))
    for fault in checker.faults.lines:
        print(fault)
    counts = ", ".join(f"{n} {kind}" for kind, n in checker.checked.items())
    print(f"{len(pages)} pages ({counts}): {len(checker.faults.lines)} faults")
    return 1 if checker.faults.lines else 0


if __name__ == "__main__":
    sys.exit(main())
