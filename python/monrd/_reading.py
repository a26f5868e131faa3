"""The package's reads: the caller's values in, the same kind of values out."""

import os
import sys
from collections.abc import Mapping
from pathlib import Path

import numpy as np

from . import _monrd
from ._errors import ReadError

_DEFAULT_MODE = "lenient"  # guarded: a field without exactly one meaning is refused
# The library's table of read settings: (name, is_mode, summary). Keyword options are its
# options, so an option the library gains reaches every function here without a new argument.
_SETTINGS = tuple(_monrd.read_settings())
_OPTIONS = {name: summary for name, is_mode, summary in _SETTINGS if not is_mode}
_ERRORS = ("coerce", "raise")
_ABSENT = _monrd.ABSENT


def _bundled(folder, variable):
    """A folder shipped inside the package (an installed package has them), unless the
    environment names its own."""
    path = Path(__file__).resolve().parent / folder
    return str(path) if path.is_dir() and not os.environ.get(variable) else ""


def _configure_from_package():
    if _monrd.runtime_made():
        return  # another door of this process (the SQLite extension, say) made the runtime
    modules = _bundled("_modules", "MONRD_MODULE_PATH")
    locales = _bundled("_locales", "MONRD_LOCALE_PATH")
    if locales:
        # Also where a runtime that looks only at the environment for locales finds them.
        os.environ.setdefault("MONRD_LOCALE_PATH", locales)
    _monrd.configure(modules, locales)


_configure_from_package()


def configure(module_path=None, locale_path=None):
    """Say where the modules and compiled locales are, before the first read.

    ``module_path`` and ``locale_path`` are folders (several with ":" between them for
    modules). None keeps the default: the package's own folders when it ships them, else
    MONRD_MODULE_PATH and MONRD_LOCALE_PATH, else the build's. Raises ``monrd.Error`` once the
    runtime is made.
    """
    _monrd.configure(os.fspath(module_path) if module_path is not None else _bundled("_modules", "MONRD_MODULE_PATH"),
                     os.fspath(locale_path) if locale_path is not None else _bundled("_locales", "MONRD_LOCALE_PATH"))


def _is_missing(value):
    """Missing values other than None and float NaN: pandas.NA, NaT, numpy NaN scalars."""
    if isinstance(value, np.floating):
        return bool(np.isnan(value))
    pd = sys.modules.get("pandas")
    if pd is not None:
        try:
            return pd.isna(value) is True
        except (TypeError, ValueError):
            return False
    return False


def _series_type():
    pd = sys.modules.get("pandas")  # a Series can only exist once pandas is imported
    return pd.Series if pd is not None else None


def _not_fields(values, hint=""):
    return TypeError("values: a str or bytes, or a sequence of them (list, tuple, iterator, numpy "
                     f"array, pandas Series), not {type(values).__name__}{hint}")


def _refuse_unordered(values):
    """Iterables whose iteration is not their fields: a DataFrame gives its column names, a
    mapping its keys, a set its elements in no order."""
    pd = sys.modules.get("pandas")
    if pd is not None and isinstance(values, pd.DataFrame):
        raise _not_fields(values, ' (read one of its columns: frame["amount"])')
    if isinstance(values, (Mapping, set, frozenset)):
        raise _not_fields(values)


def _check_format(input_format):
    # bytes are what the extension has always taken as well
    if not isinstance(input_format, (str, bytes)):
        raise TypeError('input_format: a str such as "NLMNLEUR", not '
                        f"{type(input_format).__name__}")


class _Input:
    """The caller's values as fields for the extension, and how to give results back."""

    def __init__(self, values):
        self.scalar = isinstance(values, (str, bytes))
        self.series = None
        self.shape = None
        series_type = _series_type()
        if self.scalar:
            self.fields = [values]
        elif series_type is not None and isinstance(values, series_type):
            self.series = values
            self.fields = self._array(values.to_numpy())
        elif isinstance(values, np.ndarray):
            self.shape = values.shape
            self.fields = self._array(values.reshape(-1))
        elif isinstance(values, (list, tuple)):
            self.fields = values
        else:
            _refuse_unordered(values)
            try:
                iterator = iter(values)
            except TypeError:
                raise _not_fields(values) from None
            self.fields = list(iterator)

    @staticmethod
    def _array(array):
        if array.dtype.kind not in "USO":
            array = array.astype(object)  # e.g. a column of NaN only: every field missing
        elif array.dtype.kind == "U" and array.dtype.byteorder == ">":
            array = array.astype(array.dtype.newbyteorder("="))
        return np.ascontiguousarray(array)

    def label(self, position):
        return self.series.index[position] if self.series is not None else position

    def field(self, position):
        return self.fields[position]

    def floats(self, numbers):
        if self.scalar:
            return float(numbers[0])
        if self.series is not None:
            pd = sys.modules["pandas"]
            return pd.Series(numbers, index=self.series.index, name=self.series.name)
        return numbers.reshape(self.shape) if self.shape is not None else numbers

    def units(self, units, missing):
        if self.scalar:
            return None if missing[0] else int(units[0])
        if self.series is not None:
            pd = sys.modules["pandas"]
            return pd.Series(pd.arrays.IntegerArray(units, missing), index=self.series.index,
                             name=self.series.name)
        if self.shape is not None:
            units, missing = units.reshape(self.shape), missing.reshape(self.shape)
        return np.ma.MaskedArray(units, mask=missing)


def _check(input_format, mode, errors, locale, options):
    """The locale name and the read settings the extension takes: the mode and each option that
    is on, as words ("lenient, bank_markers")."""
    _check_format(input_format)
    if not isinstance(mode, str):
        raise TypeError(f'mode: a str such as "lenient", not {type(mode).__name__}')
    mode = _monrd.mode_name(mode)
    if errors not in _ERRORS:
        raise ValueError(f'errors: "coerce" or "raise", not {errors!r}')
    words = [mode]
    for name, on in options.items():
        if name not in _OPTIONS:
            raise TypeError(f"unexpected keyword argument {name!r} (the read options are "
                            f"{', '.join(_OPTIONS)})")
        if not isinstance(on, (bool, np.bool_)):
            raise TypeError(f"{name}: True or False, not {type(on).__name__}")
        if on:
            words.append(name)
    if mode == "auto" and locale is not None:
        raise ValueError('mode "auto" reads without a locale: leave locale out')
    return ("" if locale is None else locale), ", ".join(words)


def _thread_count(threads):
    """The threads a batch is read on: a count of at least 1, or 0 for every core this process
    may run on."""
    if isinstance(threads, (bool, np.bool_)) or not isinstance(threads, (int, np.integer)):
        raise ValueError(f"threads: a whole number, 1 or more, or 0 for every core, not {threads!r}")
    if threads < 0:
        raise ValueError(f"threads: 1 or more, or 0 for every core, not {threads}")
    if threads == 0:
        return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 1)
    return min(int(threads), 1 << 20)  # beyond any batch's parts (one per 8192 fields), and a size_t


def _options_doc():
    return "".join(f"\n    {name:<13} {summary}" for name, summary in _OPTIONS.items())


def _raise_first_failure(source, reasons):
    failed = np.flatnonzero((reasons != 0) & (reasons != _ABSENT))
    if failed.size == 0:
        return
    position = int(failed[0])
    reason = _monrd.REASONS[reasons[position]]
    label, field = source.label(position), source.field(position)
    where = f"field {position}" if source.series is None else f"field at index {label!r}"
    raise ReadError(f"{where} ({field!r}) did not read: {reason}", position, label, field, reason)


def read(values, input_format, locale=None, *, mode=_DEFAULT_MODE, errors="coerce", threads=1,
         **options):
    """Read monetary amounts into float64.

    values        a str or bytes (gives a float), a list or tuple, a numpy array of str, bytes
                  or objects (gives an array of the same shape), or a pandas Series (gives a
                  Series with the same index and name). None and NaN are missing values.
                  Anything else (a DataFrame, a dict, a set, a number) is a TypeError.
                  bytes are read as they are: write them in UTF-8.
    input_format  "NLMNLEUR" (local symbol, "1.234,56 €"), "NLMNIEUR" (ISO code,
                  "EUR 1.234,56"), also with width and decimals: "NLMNLEUR12.2"; a str
                  (else a TypeError).
    locale        whose monetary conventions to read in, e.g. "de_DE.UTF-8"; None: the
                  environment's (LC_ALL, LC_MONETARY, LANG, else "C"). Leave it out for "auto".
    mode          "lenient" (default): guarded. Text as other software writes it (other
                  spaces, dashes, symbols) prepared in the locale's conventions first, and
                  refused (NaN) unless it is plainly an amount in them.
                  "auto": guarded too, no locale; the decimal point and grouping worked out
                  from the text.
                  "strict": the text as it stands: exactly what the host would read, wrong
                  numbers included when the text was written in other conventions
                  ("1,234.56 €" in de_DE gives 1.23456).
    errors        "coerce" (default): a field that gives no number gives NaN.
                  "raise": raise monrd.ReadError naming the first such field and why (empty,
                  no number, refused); missing values (None, NaN) stay NaN.
    threads       how many threads read a large batch (default 1; 0: every core this process
                  may run on), the GIL released; each thread reads its own part of at least
                  8192 fields, so a smaller batch is read by fewer. The results are those of
                  one thread. A numpy array of str or bytes gains most: the texts of a list or
                  an object array are taken out one by one with the GIL held. Anything but a
                  whole number of 0 or more is a ValueError.
    options       the read options, each True or False (default False), as listed below;
                  bank_markers is a preparation, so a "strict" read with it is read as
                  "lenient".

    Unknown input formats raise monrd.UnknownInputFormat (with the closest names), locales the
    machine cannot provide monrd.LocaleError.

    Read options:"""
    locale_name, settings = _check(input_format, mode, errors, locale, options)
    count = _thread_count(threads)
    source = _Input(values)
    numbers, reasons = _monrd.read_batch(source.fields, input_format, locale_name, settings,
                                         _is_missing, count)
    if errors == "raise":
        _raise_first_failure(source, reasons)
    return source.floats(numbers)


def read_minor_units(values, input_format, locale=None, *, mode=_DEFAULT_MODE, errors="coerce",
                     threads=1, **options):
    """Read monetary amounts as exact integers of the input format's decimals (cents for 2).

    Takes the same arguments as read(), guarded by default as it is (mode="strict" for the
    host's read). "1.234,50 €" with "NLMNLEUR" gives 123450; with
    "NLMNLJPY" (no decimals) "￥1,235" gives 1235. Gives a numpy masked array of int64 (masked
    where missing), a pandas Series of dtype "Int64" (<NA> where missing) for a Series, an int
    or None for one str. An amount that is not a whole number of minor units, or too large to
    be exact, is missing too ("not exact in minor units" with errors="raise").

    Read options:"""
    locale_name, settings = _check(input_format, mode, errors, locale, options)
    count = _thread_count(threads)
    source = _Input(values)
    units, reasons = _monrd.read_minor_batch(source.fields, input_format, locale_name, settings,
                                             _is_missing, count)
    if errors == "raise":
        _raise_first_failure(source, reasons)
    return source.units(units, reasons != 0)


def explain(field, input_format, locale=None, *, mode=_DEFAULT_MODE, **options):
    """What one read of a field asked of the locale and what it got, as a dict.

    The read is that of read() with the same mode: guarded by default ("lenient"), the
    modules' own with mode="strict".

    The same as ``monread --explain``: "conventions" (the locale items asked for, with their
    texts), "transcoder_calls" (each character of the local symbol asked of the encoding, with
    the bytes it got), "symbol" (the symbol the input format strips, when "symbol_known";
    "symbol_stripped" when the field held it), "numeric_calls" (each text handed to the numeric reader, with its status),
    "prepared" and "guard_reason" for lenient and automatic reads, and the result: "value"
    and "missing" ("none", "empty", "no_number", "refused"). "steps" is the read step by step,
    as every door shows it: one dict each of "stage", "item", "content", "bytes", "status".

    Read options:"""
    locale_name, settings = _check(input_format, mode, "coerce", locale, options)
    return _monrd.explain(field, input_format, locale_name, settings)


def _check_any(mode, errors, locale, default_currency, options):
    """The locale name, the read settings and the default currency read_any hands on."""
    if default_currency is not None and not isinstance(default_currency, str):
        raise TypeError(f'default_currency: a str such as "EUR", not {type(default_currency).__name__}')
    if locale is not None and not isinstance(locale, str):
        raise TypeError(f'locale: a str such as "de_DE.UTF-8", not {type(locale).__name__}')
    locale_name, settings = _check("", mode, errors, locale, options)
    return locale_name, settings, default_currency or ""


class _AnyInput(_Input):
    def pair(self, numbers, currencies):
        if self.scalar:
            return float(numbers[0]), currencies[0]
        codes = np.empty(len(currencies), dtype=object)
        codes[:] = currencies
        if self.series is not None:
            pd = sys.modules["pandas"]
            return pd.DataFrame({"value": numbers, "currency": codes}, index=self.series.index)
        if self.shape is not None:
            return numbers.reshape(self.shape), codes.reshape(self.shape)
        return numbers, codes


def read_any(values, locale=None, *, default_currency=None, mode=_DEFAULT_MODE, errors="coerce",
             threads=1, **options):
    """Read monetary amounts of any currency: the value and the currency of each field.

    The currency is the one the field's forms name (symbols, words and codes as other software
    writes them: "€", "US$", "EUR", "Fr."), and the field is read once with that currency's
    input format under the guard. A form several currencies write ("$", "kr", "¥") is decided by
    default_currency, else by the locale's own currency; otherwise the field is refused.

    values            as read() takes them. A pandas Series gives a DataFrame with the columns
                      "value" (float64, NaN where missing) and "currency" (str, None where the
                      value is missing) and the Series' index; a list or numpy array two numpy
                      arrays (values float64, currencies of dtype object) of its shape; one str
                      or bytes a (value, currency) tuple.
    locale            whose conventions to read in and whose currency decides a shared form,
                      e.g. "en_AU.UTF-8"; None: none, the conventions worked out from each
                      field (the environment's is not taken). Leave it out for mode="auto".
    default_currency  "EUR": the currency of a field that writes none, and of a shared form
                      that could be it; it decides before the locale does. None: none.
    mode              "lenient" (default) or "auto"; a read of any currency is always guarded,
                      so "strict" is a ValueError.
    errors            "coerce" (default) or "raise": monrd.ReadError for the first field that
                      gives no value, with why ("refused: «$» could be AUD, CAD, ...").
    threads           as read() takes it (default 1; 0: every core).
    options           the read options, as read() takes them.

    Read options:"""
    locale_name, settings, currency = _check_any(mode, errors, locale, default_currency, options)
    count = _thread_count(threads)
    source = _AnyInput(values)
    numbers, currencies, reasons = _monrd.read_any_batch(source.fields, locale_name, settings, currency,
                                                         _is_missing, count)
    if errors == "raise":
        failed = np.flatnonzero((reasons != 0) & (reasons != _ABSENT))
        if failed.size:
            position = int(failed[0])
            label, field = source.label(position), source.field(position)
            why = _monrd.explain_any(field, locale_name, settings, currency)
            reason = _monrd.REASONS[reasons[position]]
            if why["refusal"]:
                reason += ": " + why["refusal"]
            where = f"field {position}" if source.series is None else f"field at index {label!r}"
            raise ReadError(f"{where} ({field!r}) did not read: {reason}", position, label, field, reason)
    return source.pair(numbers, currencies)


def explain_any(field, locale=None, *, default_currency=None, mode=_DEFAULT_MODE, **options):
    """What read_any made of one field, as a dict: "forms" (the currency forms found, in order),
    "candidates" (the currencies a shared form could be), "currency" and "decided_by" (which
    currency and why), "input_format" (the one it was read with), "refusal", "value",
    "missing", and "steps", the read step by step as every door shows it.

    Read options:"""
    locale_name, settings, currency = _check_any(mode, "coerce", locale, default_currency, options)
    return _monrd.explain_any(field, locale_name, settings, currency)


for _function in (read, read_minor_units, explain, read_any, explain_any):
    _function.__doc__ += _options_doc()


def formats():
    """The input formats of the loaded modules, one dict each: name, currency, module,
    min_width, max_width, default_width, default_decimals (``pandas.DataFrame(formats())``)."""
    return _monrd.formats()
