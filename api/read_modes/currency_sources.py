"""What the currency tables' generators read: the currency list, glibc's locale sources and the
ICU tool. Shared by make_currency_aliases.py, make_currency_facts.py and tools/locale_symbols.py,
so that the locale sources are parsed, and their `copy` lines followed, in one place.
"""
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LOCALES = "/usr/share/i18n/locales"


def decode(text):
    """A locale source's text with its <Uxxxx> symbolic characters made characters."""
    return re.sub(r"<U([0-9A-Fa-f]{4,8})>", lambda m: chr(int(m.group(1), 16)), text)


def currencies():
    """The three-letter codes of modules/currency/currency_list.def, in list order."""
    with open(os.path.join(ROOT, "modules/currency/currency_list.def")) as f:
        text = f.read()
    return re.findall(r"^CURRENCY\((\w+), \w+\)", text, re.M)


def monetary_section(name, seen=()):
    """The LC_MONETARY keywords of locale source name, with copies followed: strings decoded and
    without their quotes, other values (frac_digits 2, mon_grouping 3;2) as written."""
    path = os.path.join(LOCALES, name)
    if not os.path.isfile(path) or name in seen:
        return {}
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    escape = "/"
    comment = "%"
    m = re.search(r"^escape_char\s+(\S)", text, re.M)
    if m:
        escape = m.group(1)
    m = re.search(r"^comment_char\s+(\S)", text, re.M)
    if m:
        comment = m.group(1)
    # Continued lines; the escape_char line itself ends in the escape character too.
    text = re.sub(r"^escape_char\s+\S[ \t]*$", "", text, flags=re.M).replace(escape + "\n", "")
    m = re.search(r"^LC_MONETARY\s*$(.*?)^END LC_MONETARY", text, re.M | re.S)
    if not m:
        return {}
    items = {}
    for line in m.group(1).splitlines():
        line = line.strip()
        if not line or line.startswith(comment):
            continue
        # Keyword and value are parted by blanks, tabs as often as spaces.
        key, _, value = line.replace("\t", " ").partition(" ")
        value = value.strip()
        if key == "copy":
            items = {**monetary_section(value.strip('"'), seen + (name,)), **items}
        elif value.startswith('"'):
            items[key] = decode(value[1:value.rindex('"')] if value.count('"') > 1 else value[1:])
        elif value:
            items[key] = value.split(comment)[0].strip()
    return items


def monetary_locales(codes):
    """(source name, code, LC_MONETARY keywords) of every locale source, "@" variants included,
    whose int_curr_symbol is one of codes; in order of name."""
    for name in sorted(os.listdir(LOCALES)):
        items = monetary_section(name)
        code = items.get("int_curr_symbol", "").strip()
        if code in codes:
            yield name, code, items


def icu_lines(tool, verb, codes):
    """The "CODE<TAB>text" lines the ICU tool prints for verb, as (code, text) pairs."""
    out = subprocess.run([tool, verb, *codes], check=True, capture_output=True, text=True)
    return [tuple(line.split("\t", 1)) for line in out.stdout.splitlines()]


def icu_version():
    try:
        out = subprocess.run(["icuinfo"], capture_output=True, text=True).stdout
        m = re.search(r'"version">([0-9.]+)<', out)
        return m.group(1) if m else "unknown"
    except OSError:
        return "unknown"
