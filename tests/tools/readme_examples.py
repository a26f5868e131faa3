#!/usr/bin/python3
"""Runs every shell example of the docs ("$ build/bin/monread ..." in a fenced block, followed
by the lines it prints) of README.md and docs/*.md with the monread the build made, from the top
of the source tree, in an environment without locale or module variables, and fails on any
difference in standard output.

Usage: readme_examples.py SOURCE_DIR MONREAD
"""
import os
import pathlib
import subprocess
import sys


def examples(path):
    """(line number, command, expected output lines) of each example in one file."""
    found = []
    in_block = False
    current = None
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("```"):
            if current:
                found.append(current)
            current = None
            in_block = not in_block
            continue
        if not in_block:
            continue
        if line.startswith("$ ") and "build/bin/monread" in line:
            if current:
                found.append(current)
            current = (number, line[2:], [])
        elif line.startswith("$ "):
            if current:
                found.append(current)
            current = None
        elif current:
            current[2].append(line)
    return found


source, monread = pathlib.Path(sys.argv[1]), sys.argv[2]
pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
env = {k: v for k, v in os.environ.items()
       if not (k.startswith("LC_") or k in ("LANG", "LANGUAGE", "LOCPATH") or k.startswith("MONRD_"))}
count = failures = 0
for page in pages:
    name = page.relative_to(source)
    for number, command, expected in examples(page):
        count += 1
        run = subprocess.run(["bash", "-c", command.replace("build/bin/monread", monread)],
                             capture_output=True, text=True, env=env, cwd=source)
        want = "\n".join(expected) + "\n" if expected else ""
        if run.stdout != want:
            failures += 1
            print(f"{name}:{number}: {command}\n--- expected\n{want}--- got\n{run.stdout}{run.stderr}")
print(f"{count} examples in {len(pages)} pages, {failures} failed")
sys.exit(1 if failures or not count else 0)
