"""monrd.read: the kinds of input, the values, missing fields and errors."""

import numpy as np
import pandas as pd
import pytest

import monrd

DE = "de_DE.UTF-8"

# (input format, locale, field, strict value, default value; None for none): text as the C
# library writes it.
READS = [
    ("NLMNLEUR", DE, "1.234,56 €", 1234.56, 1234.56),
    ("NLMNLEUR", DE, "-1.234,56 €", -1234.56, -1234.56),
    ("NLMNIEUR", DE, "1.234,56 EUR", 1234.56, 1234.56),
    # the euro sign is not the code, which the strict read strips; the default read removes
    # every written form of the currency
    ("NLMNIEUR", DE, "12 €", None, 12.0),
    ("NLMNLUSD", "en_US.UTF-8", "$1,234.56", 1234.56, 1234.56),
    ("NLMNIUSD", "en_US.UTF-8", "USD 1,234.56-", -1234.56, -1234.56),
    ("NLMNIUSD", "en_US.UTF-8", "(USD 5)", -5.0, -5.0),
    ("NLMNLEUR", "fr_FR.UTF-8", "1\u202f234,56 €", 1234.56, 1234.56),
    ("NLMNLJPY", "ja_JP.UTF-8", "￥1,235", 1235.0, 1235.0),
    ("NLMNLEUR4.", DE, "12345", 1234.0, None),    # a width: strict reads the first bytes, guarded refuses
    ("NLMNLEUR", DE, "x", None, None),
]


def assert_read(got, expected):
    if expected is None:
        assert np.isnan(got)
    else:
        assert got == expected


@pytest.mark.parametrize("fmt, locale, field, strict, default", READS)
def test_reads_a_field_in_its_locale(fmt, locale, field, strict, default):
    assert_read(monrd.read(field, fmt, locale=locale, mode="strict"), strict)
    assert_read(monrd.read(field, fmt, locale=locale), default)
    assert_read(monrd.read(field, fmt, locale=locale, mode="lenient"), default)


FIELDS = ["1.234,56 €", "", "x", "-0,99 €"]
EXPECTED = np.array([1234.56, np.nan, np.nan, -0.99])


@pytest.mark.parametrize("make", [
    pytest.param(list, id="list"),
    pytest.param(tuple, id="tuple"),
    pytest.param(lambda f: np.array(f), id="numpy-str"),
    pytest.param(lambda f: np.array(f, dtype=object), id="numpy-object"),
    pytest.param(lambda f: np.array([s.encode() for s in f]), id="numpy-bytes"),
    pytest.param(lambda f: [s.encode() for s in f], id="list-of-bytes"),
    pytest.param(lambda f: iter(f), id="iterator"),
    pytest.param(lambda f: np.array(f).astype(">U12"), id="numpy-str-big-endian"),
])
def test_every_kind_of_input_reads_the_same(make):
    got = monrd.read(make(FIELDS), "NLMNLEUR", locale=DE)
    assert isinstance(got, np.ndarray) and got.dtype == np.float64
    np.testing.assert_array_equal(got, EXPECTED)


def test_numpy_shape_is_kept():
    grid = np.array([["1,00 €", "2,00 €", "x"], ["", "5,50 €", "6 €"]])
    got = monrd.read(grid, "NLMNLEUR", locale=DE)
    assert got.shape == (2, 3)
    np.testing.assert_array_equal(got, [[1.0, 2.0, np.nan], [np.nan, 5.5, 6.0]])


def test_strided_numpy_view_reads_its_own_elements():
    fields = np.array(["1 €", "junk", "2 €", "junk", "3 €"])
    np.testing.assert_array_equal(monrd.read(fields[::2], "NLMNLEUR", locale=DE), [1, 2, 3])


def test_series_keeps_index_and_name():
    s = pd.Series(["1,50 €", "x", "3 €"], index=[10, 20, 30], name="amount")
    got = monrd.read(s, "NLMNLEUR", locale=DE)
    assert isinstance(got, pd.Series)
    assert list(got.index) == [10, 20, 30] and got.name == "amount"
    np.testing.assert_array_equal(got.to_numpy(), [1.5, np.nan, 3.0])


@pytest.mark.parametrize("missing", [None, float("nan"), np.float32("nan"), pd.NA, pd.NaT])
def test_missing_values_read_as_nan(missing):
    got = monrd.read(pd.Series(["1 €", missing], dtype=object), "NLMNLEUR", locale=DE,
                     errors="raise")
    assert got.iloc[0] == 1.0 and np.isnan(got.iloc[1])


@pytest.mark.parametrize("dtype", ["string", "category"])
def test_pandas_string_and_category_columns(dtype):
    s = pd.Series(["1,50 €", None, "2 €"], dtype=dtype)
    np.testing.assert_array_equal(monrd.read(s, "NLMNLEUR", locale=DE).to_numpy(), [1.5, np.nan, 2.0])


def test_a_column_of_nothing_but_nan_reads_as_nan():
    got = monrd.read(pd.Series([np.nan, np.nan]), "NLMNLEUR", locale=DE)
    assert got.isna().all()


def test_non_ascii_text_beyond_the_basic_plane_is_carried_whole():
    # 4-byte UTF-8 characters in a numpy str array are no number, and do not shift their neighbours.
    got = monrd.read(np.array(["\U0001F4B6 1 €", "2 €"]), "NLMNLEUR", locale=DE)
    assert np.isnan(got[0]) and got[1] == 2.0


@pytest.mark.parametrize("values, message", [
    ([1.5], "field 0: str or bytes is wanted, not float"),
    (["1 €", 7], "field 1: str or bytes is wanted, not int"),
    (np.array([1, 2]), "field 0: str or bytes is wanted, not int"),
    (["\ud800"], "field 0:"),
])
def test_fields_that_are_not_text_are_errors(values, message):
    with pytest.raises((TypeError, ValueError), match=message):
        monrd.read(values, "NLMNLEUR", locale=DE)


# What is not a sequence of fields is refused whole, rather than read through its iteration
# (a DataFrame's column names, a dict's keys, a set in no order) or left to the extension.
@pytest.mark.parametrize("read", [monrd.read, monrd.read_minor_units])
@pytest.mark.parametrize("values, kind", [
    pytest.param(pd.DataFrame({"5,00 €": ["1,00 €"]}), r"DataFrame \(read one of its columns",
                 id="DataFrame"),
    pytest.param({"5,00 €": "1,00 €"}, "dict", id="dict"),
    pytest.param({"5,00 €"}, "set", id="set"),
    pytest.param(frozenset({"5,00 €"}), "frozenset", id="frozenset"),
    pytest.param(5, "int", id="int"),
    pytest.param(5.0, "float", id="float"),
    pytest.param(None, "NoneType", id="None"),
])
def test_values_that_are_not_a_sequence_of_fields_are_refused(read, values, kind):
    with pytest.raises(TypeError, match=r"^values: a str or bytes, or a sequence of them "
                                        r"\(list, tuple, iterator, numpy array, pandas Series\), "
                                        rf"not {kind}"):
        read(values, "NLMNLEUR", locale=DE)


@pytest.mark.parametrize("call", [
    pytest.param(lambda fmt: monrd.read(["1 €"], fmt, locale=DE), id="read"),
    pytest.param(lambda fmt: monrd.read_minor_units(["1 €"], fmt, locale=DE), id="read_minor_units"),
    pytest.param(lambda fmt: monrd.explain("1 €", fmt, locale=DE), id="explain"),
])
@pytest.mark.parametrize("fmt, kind", [
    pytest.param(5, "int", id="int"),
    pytest.param(None, "NoneType", id="None"),
    pytest.param(["NLMNLEUR"], "list", id="list"),
])
def test_an_input_format_that_is_not_text_is_refused(call, fmt, kind):
    with pytest.raises(TypeError, match=rf'^input_format: a str such as "NLMNLEUR", not {kind}$'):
        call(fmt)


@pytest.mark.parametrize("values", [
    pytest.param(pd.Series(["1,50 €", None, "x", np.nan], dtype=object), id="series"),
    pytest.param(np.array(["1,50 €", None, "x", np.nan], dtype=object), id="numpy-object"),
    pytest.param(["1,50 €", None, "x", np.nan], id="list"),
])
def test_none_and_nan_among_texts_are_missing(values):
    got = np.asarray(monrd.read(values, "NLMNLEUR", locale=DE), dtype=np.float64)
    np.testing.assert_array_equal(got, [1.5, np.nan, np.nan, np.nan])
    with pytest.raises(monrd.ReadError) as caught:  # only the text that did not read is an error
        monrd.read(values, "NLMNLEUR", locale=DE, errors="raise")
    assert caught.value.position == 2


def test_an_input_format_as_bytes_still_reads():
    assert monrd.read("1,50 €", b"NLMNLEUR", locale=DE) == 1.5


def test_surrogates_in_a_numpy_str_array_are_an_error():
    with pytest.raises(ValueError, match="field 1: not valid Unicode"):
        monrd.read(np.array(["1 €", "\udc80"]), "NLMNLEUR", locale=DE)


# The default read refuses a field with no amount in it; the strict read finds no number there.
@pytest.mark.parametrize("values, mode, where, reason", [
    (["1 €", "", "x"], "lenient", "field 1 ('')", "empty"),
    (["1 €", "", "x"], "strict", "field 1 ('')", "empty"),
    (["1 €", None, "x"], "lenient", "field 2 ('x')", "refused"),
    (["1 €", None, "x"], "strict", "field 2 ('x')", "no number"),
    (pd.Series(["1 €", "x"], index=["a", "b"]), "lenient", "field at index 'b' ('x')", "refused"),
    (pd.Series(["1 €", "x"], index=["a", "b"]), "strict", "field at index 'b' ('x')", "no number"),
])
def test_raise_names_the_first_field_that_did_not_read(values, mode, where, reason):
    with pytest.raises(monrd.ReadError) as caught:
        monrd.read(values, "NLMNLEUR", locale=DE, mode=mode, errors="raise")
    assert str(caught.value) == f"{where} did not read: {reason}"
    assert caught.value.reason == reason
    assert isinstance(caught.value, ValueError)  # caught where pandas' to_numeric errors are


def test_unknown_input_format_names_the_closest():
    with pytest.raises(monrd.UnknownInputFormat) as caught:
        monrd.read(["1 €"], "NLMNLEUX", locale=DE)
    assert str(caught.value) == 'unknown input format "NLMNLEUX" (closest: NLMNLEUR)'
    assert caught.value.suggestions == ["NLMNLEUR"]
    assert isinstance(caught.value, monrd.InputFormatError)


def test_width_out_of_range_is_an_input_format_error():
    with pytest.raises(monrd.InputFormatError, match="width 40 is out of range"):
        monrd.read(["1 €"], "NLMNLEUR40.", locale=DE)


def test_unknown_locale_is_a_locale_error():
    with pytest.raises(monrd.LocaleError, match='locale "xx_XX.UTF-8" is not available'):
        monrd.read(["1 €"], "NLMNLEUR", locale="xx_XX.UTF-8")


@pytest.mark.parametrize("kwargs, message", [
    ({"mode": "fuzzy"}, "mode: one of"),
    ({"errors": "ignore"}, "errors:"),
    ({"mode": "auto", "locale": DE}, "reads without a locale"),
])
def test_bad_arguments(kwargs, message):
    kwargs.setdefault("locale", DE)
    with pytest.raises(ValueError, match=message):
        monrd.read(["1 €"], "NLMNLEUR", **kwargs)


def test_default_locale_comes_from_the_environment(monkeypatch):
    monkeypatch.delenv("LC_ALL", raising=False)
    monkeypatch.setenv("LC_MONETARY", "de_DE.UTF-8")
    assert monrd.read("1.234,56 €", "NLMNLEUR") == 1234.56


def test_empty_input_gives_empty_output():
    assert monrd.read([], "NLMNLEUR", locale=DE).shape == (0,)
    assert monrd.read(pd.Series([], dtype=object), "NLMNLEUR", locale=DE).empty


def test_errors_survive_pickling():
    # Dask and multiprocessing carry errors back from workers as pickles.
    import pickle

    errors = [monrd.ReadError("field 1 ('x') did not read: no number", 1, "b", "x", "no number"),
              monrd.UnknownInputFormat('unknown input format "NLMNLEUX"', ["NLMNLEUR"])]
    for error in errors:
        copy = pickle.loads(pickle.dumps(error))
        assert type(copy) is type(error) and str(copy) == str(error)
        assert vars(copy) == vars(error)


def test_configure_after_the_first_read_is_refused():
    monrd.read("1 €", "NLMNLEUR", locale=DE)
    with pytest.raises(monrd.Error, match="already made"):
        monrd.configure(module_path="/nowhere")
    assert monrd.read("2 €", "NLMNLEUR", locale=DE) == 2.0  # the runtime is unchanged


def test_help_explains_the_arguments():
    doc = monrd.read.__doc__
    assert all(word in doc for word in ("input_format", "locale", "mode", "errors", "bank_markers"))


def test_modules_that_cannot_be_found_are_an_error_that_says_where(tmp_path):
    # A fresh interpreter: the runtime of this one is made already.
    import subprocess
    import sys

    code = ("import monrd\n"
            f"monrd.configure(module_path={str(tmp_path)!r})\n"
            "try:\n"
            "    monrd.read('1 €', 'NLMNLEUR', locale='C')\n"
            "except monrd.Error as e:\n"
            "    print(type(e).__name__, e)\n")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert out.startswith("Error ") and "monrdloc" in out and str(tmp_path) in out


def _compile_environment(tmp_path, build_dir, names):
    """A fresh interpreter's environment in which the locales `names` are neither the system's
    nor in a locale folder, so that they are compiled on first use; the localedef is a stand-in
    that copies the build's en_US.UTF-8 (quick, and slow enough to overlap)."""
    import locale as pylocale
    import os
    from pathlib import Path

    if not Path("/usr/share/i18n/locales/cy_GB").exists():
        pytest.skip("no locale sources on this machine")
    for name in names:
        try:
            pylocale.setlocale(pylocale.LC_MONETARY, name)
        except pylocale.Error:
            continue
        finally:
            pylocale.setlocale(pylocale.LC_MONETARY, "C")
        pytest.skip(f"this machine has {name} installed")
    (tmp_path / "no-locales").mkdir()
    localedef = tmp_path / "localedef"
    built = build_dir / "share" / "monrd" / "locales" / "en_US.UTF-8"
    localedef.write_text(f"#!/bin/sh\nsleep 0.3\nmkdir \"$6\" && cp -R '{built}/.' \"$6\"/\n")
    localedef.chmod(0o700)
    env = dict(os.environ, XDG_CACHE_HOME=str(tmp_path / "cache"),
               MONRD_LOCALE_PATH=str(tmp_path / "no-locales"), MONRD_LOCALEDEF=str(localedef))
    return env


def test_compiling_a_locale_for_first_use_says_so_on_sys_stderr(tmp_path, build_dir):
    # On sys.stderr, not the process's descriptor 2: a notebook shows what goes to sys.stderr.
    import subprocess
    import sys

    env = _compile_environment(tmp_path, build_dir, ["cy_GB.UTF-8"])
    code = ("import io, sys, monrd\n"
            "sys.stderr = io.StringIO()\n"
            "first = monrd.read('$1,234.56', 'NLMNLUSD', locale='cy_GB.UTF-8')\n"
            "told, sys.stderr = sys.stderr.getvalue(), io.StringIO()\n"
            "again = monrd.read('$2', 'NLMNLUSD', locale='cy_GB.utf8')\n"
            "print(repr(told), repr(sys.stderr.getvalue()), first, again)\n")
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env,
                         timeout=120, check=True)
    assert run.stderr == ""
    assert run.stdout == "'compiling locale cy_GB.UTF-8 for first use\u2026\\n' '' 1234.56 2.0\n"


def test_threads_compiling_locales_at_once_each_say_so(tmp_path, build_dir):
    # The write to sys.stderr lets other threads run (here it sleeps): one of them opening a
    # locale meanwhile must wait for its turn without the GIL, or neither would go on.
    import subprocess
    import sys

    env = _compile_environment(tmp_path, build_dir, ["cy_GB.UTF-8", "ga_IE.UTF-8", "br_FR.UTF-8"])
    code = ("import sys, threading, time, monrd\n"
            "class Slow:\n"
            "    lines = []\n"
            "    def write(self, text):\n"
            "        time.sleep(0.2)\n"
            "        self.lines.append(text)\n"
            "    def flush(self):\n"
            "        pass\n"
            "sys.stderr = Slow()\n"
            "values = {}\n"
            "def read(name):\n"
            "    values[name] = monrd.read('$5', 'NLMNLUSD', locale=name)\n"
            "names = ['cy_GB.UTF-8', 'ga_IE.UTF-8', 'br_FR.UTF-8']\n"
            "threads = [threading.Thread(target=read, args=(n,)) for n in names]\n"
            "[t.start() for t in threads]\n"
            "[t.join() for t in threads]\n"
            "print(sorted(Slow.lines), sorted(values.values()))\n")
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env,
                         timeout=60, check=True)
    expected = sorted(f"compiling locale {n} for first use\u2026\n" for n in
                      ["cy_GB.UTF-8", "ga_IE.UTF-8", "br_FR.UTF-8"])
    assert run.stdout == f"{expected!r} [5.0, 5.0, 5.0]\n"
