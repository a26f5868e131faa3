"""monrd.explain and monrd.formats."""

import numpy as np
import pytest

import monrd

DE = "de_DE.UTF-8"


def test_explain_shows_what_the_read_asked_and_got():
    e = monrd.explain("12 €", "NLMNIEUR", locale=DE, mode="strict")
    assert (e["input_format"], e["locale"], e["field"], e["field_size"]) == ("NLMNIEUR", DE, "12 €", 6)
    assert e["mode"] == "strict"
    asked = {c["member"]: c["text"] for c in e["conventions"]}
    assert asked["mon_decimal_point"] == "," and asked["mon_thousands_sep"] == "."
    assert (e["symbol_known"], e["symbol"], e["symbol_stripped"]) == (True, "EUR", False)
    assert e["numeric_calls"] and e["numeric_calls"][0]["text"] == "12€"
    assert e["missing"] == "no_number" and np.isnan(e["value"])


def test_explain_by_default_is_of_the_guarded_read():
    # The prepared text, the euro sign removed, is what the input format was handed.
    e = monrd.explain("12 €", "NLMNIEUR", locale=DE)
    assert (e["mode"], e["prepared"], e["guard_reason"]) == ("lenient", "12", "")
    assert e["numeric_calls"][0]["text"] == "12"
    assert e["missing"] == "none" and e["value"] == 12


@pytest.mark.parametrize("mode", ["strict", "lenient"])
@pytest.mark.parametrize("field, fmt, missing, value", [
    ("1.234,56 €", "NLMNLEUR", "none", 1234.56),
    ("", "NLMNLEUR", "empty", None),
    (b"1,50 \xe2\x82\xac", "NLMNLEUR", "none", 1.5),
])
def test_explain_agrees_with_read(field, fmt, missing, value, mode):
    e = monrd.explain(field, fmt, locale=DE, mode=mode)
    assert e["missing"] == missing
    read = monrd.read([field], fmt, locale=DE, mode=mode)[0]
    if value is None:
        assert np.isnan(read) and np.isnan(e["value"])
    else:
        assert e["value"] == read == value


def test_explain_of_the_local_symbol():
    e = monrd.explain("1,50 €", "NLMNLEUR", locale=DE, mode="strict")
    assert e["symbol_stripped"] and e["symbol_bytes"] == "€".encode()
    assert [(c["code_point"], c["bytes"]) for c in e["transcoder_calls"]] == [(0x20AC, "€".encode())]


def test_explain_takes_one_text_field():
    with pytest.raises(TypeError, match="str or bytes"):
        monrd.explain(12, "NLMNLEUR", locale=DE)


def test_formats_lists_both_families(input_format_count):
    formats = monrd.formats()
    names = [f["name"] for f in formats]
    assert len(names) == len(set(names)) == input_format_count
    eur = next(f for f in formats if f["name"] == "NLMNLEUR")
    assert (eur["currency"], eur["module"], eur["default_decimals"]) == ("EUR", "monrdloc", 2)
    assert {f["module"] for f in formats} == {"monrdloc", "monrdint"}
    assert all(f["name"][5:] == f["currency"] for f in formats)
