"""The README's SQL examples are statements the regression SQL runs.

    check_readme_examples.py README.md SQL_DIR

Every statement of the ```sql blocks in the README's PostgreSQL section must appear, up to
blanks and comments, in one of the SQL_DIR/*.sql files, so the examples are known to work.
"""
import pathlib
import re
import sys


def statements(sql):
    """The statements of an SQL text, comments dropped and blanks made single."""
    sql = re.sub(r"--[^\n]*", "", sql)
    for statement in sql.split(";"):
        statement = " ".join(statement.split())
        if statement:
            yield statement + ";"


def readme_examples(readme):
    section = re.search(r"^## PostgreSQL.*?(?=^## |\Z)", readme, re.M | re.S)
    if section is None:
        sys.exit("README: no section \"## PostgreSQL\"")
    blocks = re.findall(r"```sql\n(.*?)```", section.group(0), re.S)
    if not blocks:
        sys.exit("README: no ```sql block in the PostgreSQL section")
    return [s for block in blocks for s in statements(block)]


def main():
    readme = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8")
    sql_dir = pathlib.Path(sys.argv[2])
    run = " ".join(s for f in sorted(sql_dir.glob("*.sql"))
                   for s in statements(f.read_text(encoding="utf-8")))
    missing = [s for s in readme_examples(readme) if s not in run]
    for s in missing:
        print(f"README example not in {sql_dir}/*.sql: {s}")
    if missing:
        sys.exit(1)
    print("every README SQL example is run by the regression SQL")


if __name__ == "__main__":
    main()
