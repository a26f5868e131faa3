#!/usr/bin/python3
"""Compiles and runs the complete C++ programs of the docs, and compares what each prints with
the page: in README.md and every docs/*.md (or the pages given), a ```cpp fence holding
"int main(" is a program, and the next fence, ```text, its exact standard output. Fragments (no
"int main(") are not run. A fence of another C++ spelling (c++, cxx, cc) holding a program is
reported, as it would otherwise be skipped.

Each program is built with COMPILER against the build's libmonrd (-I for every --include,
-lmonrd from --libdir with an rpath to it) in a temporary folder of its own, then run from the
repository top in an environment without LC_*, LANG, LANGUAGE, LOCPATH or MONRD_* variables
(and with XDG_CACHE_HOME in the temporary folder, where a locale compiled on first use goes).
Finding no program at all fails too: the front page shows one.

Usage: run_cpp_examples.py --root TOP --cxx COMPILER --libdir DIR --include DIR [--include DIR]...
                           [--flags="FLAGS"] [PAGE]...
"""
import argparse
import os
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import markdown_pages  # noqa: E402

OTHER_SPELLINGS = {"c++", "cxx", "cc", "cplusplus"}


def programs(root, name, faults):
    """(line, source, expected output) of each program of a page."""
    page = markdown_pages.parse(os.path.join(root, name))
    found = []
    for k, fence in enumerate(page.fences):
        source = "\n".join(text for _, text in fence.lines) + "\n"
        if "int main(" not in source:
            continue
        if fence.info in OTHER_SPELLINGS:
            faults.append(f"{name}:{fence.line}: a program in a ```{fence.info} fence: write ```cpp "
                          "so that it is run")
            continue
        if fence.info != "cpp":
            continue
        after = page.fences[k + 1] if k + 1 < len(page.fences) else None
        if after is None or after.info != "text":
            faults.append(f"{name}:{fence.line}: a program without a ```text fence after it "
                          "(its exact standard output)")
            continue
        expected = "".join(text + "\n" for _, text in after.lines)
        found.append((fence.line, source, expected))
    return found


def clean_environment(work):
    environment = {k: v for k, v in os.environ.items()
                   if not (k.startswith(("LC_", "MONRD_")) or k in ("LANG", "LANGUAGE", "LOCPATH"))}
    # A locale the build lacks is compiled into the user's cache: here the test's own folder.
    environment["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    return environment


def run_program(args, work, name, line, source, expected):
    """None when the program prints what the page shows, else what went wrong."""
    stem = os.path.join(work, f"{os.path.basename(name).replace('.', '_')}_{line}")
    with open(stem + ".cpp", "w", encoding="utf-8") as out:
        out.write(source)
    compile_line = ([args.cxx, "-std=c++20", "-Wall", "-Wextra"] + shlex.split(args.flags)
                    + [f"-I{d}" for d in args.include]
                    + [stem + ".cpp", "-o", stem, f"-L{args.libdir}", f"-Wl,-rpath,{args.libdir}",
                       "-lmonrd"])
    built = subprocess.run(compile_line, capture_output=True, text=True)
    if built.returncode != 0:
        return f"does not compile:\n{' '.join(compile_line)}\n{built.stderr}"
    if built.stderr:
        print(f"{name}:{line}: warnings:\n{built.stderr}")
    try:
        ran = subprocess.run([stem], capture_output=True, text=True, env=clean_environment(work),
                             cwd=args.root, timeout=120)
    except subprocess.TimeoutExpired:
        return "did not finish in 120 s"
    if ran.stdout != expected or ran.returncode != 0:
        return (f"exit status {ran.returncode}\n--- the page shows\n{expected}--- it printed\n"
                f"{ran.stdout}--- standard error\n{ran.stderr}")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--cxx", required=True)
    parser.add_argument("--libdir", required=True)
    parser.add_argument("--include", action="append", default=[])
    parser.add_argument("--flags", default="")
    parser.add_argument("pages", nargs="*")
    args = parser.parse_args()
    args.root = os.path.abspath(args.root)
    docs = os.path.join(args.root, "docs")
    pages = args.pages or ["README.md"] + (
        sorted("docs/" + f for f in os.listdir(docs) if f.endswith(".md")) if os.path.isdir(docs) else [])

    faults, count = [], 0
    with tempfile.TemporaryDirectory(prefix="monrd-cpp-examples-") as work:
        for name in pages:
            for line, source, expected in programs(args.root, name, faults):
                count += 1
                problem = run_program(args, work, name, line, source, expected)
                if problem:
                    faults.append(f"{name}:{line}: the program {problem}")
    for fault in faults:
        print(fault)
    if count == 0:
        print(f"no C++ program (a ```cpp fence with \"int main(\") in {', '.join(pages)}")
    print(f"{count} programs, {len(faults)} faults")
    return 1 if faults or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
