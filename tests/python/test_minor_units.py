"""monrd.read_minor_units: exact integers of the currency's minor units (cents, yen, fils)."""

import numpy as np
import pandas as pd
import pytest

import monrd

DE = "de_DE.UTF-8"

# (input format, locale, field, units or None)
UNITS = [
    ("NLMNLEUR", DE, "1.234,50 €", 123450),
    ("NLMNLEUR", DE, "-0,01 €", -1),
    ("NLMNLEUR", DE, "9.999.999,99 €", 999999999),
    ("NLMNLJPY", "ja_JP.UTF-8", "￥1,235", 1235),        # no decimals
    ("NLMNIAED", "ar_AE.UTF-8", "AED 12", 1200),          # fils: a hundredth, whatever the format
    ("NLMNLEUR12.3", DE, "1,2345 €", None),              # not a whole number of thousandths
    ("NLMNLEUR", DE, "x", None),
    ("NLMNLEUR", DE, "", None),
]


@pytest.mark.parametrize("fmt, locale, field, expected", UNITS)
def test_units_of_one_field(fmt, locale, field, expected):
    assert monrd.read_minor_units(field, fmt, locale=locale) == expected


@pytest.mark.parametrize("field, expected", [
    ("74025307160194,01 €", 7402530716019401),           # beyond 2^52 cents: from the digits
    ("90071992547409,90 €", 9007199254740990),
    ("92233720368547758,08 €", None),                    # more than 63 bits
])
def test_guarded_units_come_from_the_fields_digits(field, expected):
    assert monrd.read_minor_units(field, "NLMNLEUR", locale=DE, mode="lenient") == expected


def test_cents_are_exact_where_floats_are_not():
    # 0.29 * 100 is 28.999999999999996 as a double; its cents are still 29.
    fields = [f"{c // 100},{c % 100:02d} €" for c in range(0, 100000, 7)]
    got = monrd.read_minor_units(fields, "NLMNLEUR", locale=DE)
    np.testing.assert_array_equal(got.filled(-1), np.arange(0, 100000, 7))


def test_masked_array_for_lists_and_arrays():
    got = monrd.read_minor_units(np.array(["1,50 €", "x", ""]), "NLMNLEUR", locale=DE)
    assert isinstance(got, np.ma.MaskedArray) and got.dtype == np.int64
    assert got.mask.tolist() == [False, True, True] and got[0] == 150


def test_nullable_int64_series_for_a_series():
    s = pd.Series(["1,50 €", None, "2 €"], index=["a", "b", "c"], name="amount")
    got = monrd.read_minor_units(s, "NLMNLEUR", locale=DE)
    assert str(got.dtype) == "Int64" and got.name == "amount" and list(got.index) == ["a", "b", "c"]
    assert got.tolist() == [150, pd.NA, 200]


def test_raise_says_when_units_are_not_exact():
    with pytest.raises(monrd.ReadError, match=r"field 1 \('1,2345 €'\) did not read: not exact in minor units"):
        monrd.read_minor_units(["1 €", "1,2345 €"], "NLMNLEUR12.3", locale=DE, mode="strict", errors="raise")
    # Guarded, more places than the currency has are refused; a locale that writes more
    # decimals than the currency's minor units can leave an amount that is no whole number of them.
    with pytest.raises(monrd.ReadError, match=r"field 1 \('1,2345 €'\) did not read: refused"):
        monrd.read_minor_units(["1 €", "1,2345 €"], "NLMNLEUR12.3", locale=DE, errors="raise")
    with pytest.raises(monrd.ReadError, match=r"field 1 \('AED 1.505'\) did not read: not exact in minor units"):
        monrd.read_minor_units(["AED 1", "AED 1.505"], "NLMNIAED", locale="ar_AE.UTF-8", errors="raise")
