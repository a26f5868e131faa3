"""Read monetary amounts such as "1.234,56 €" or "USD 1,234.56-" into numbers.

    >>> import monrd
    >>> monrd.read(["1.234,56 €", "", "x"], "NLMNLEUR", locale="de_DE.UTF-8")
    array([1234.56,     nan,     nan])

Lists, numpy arrays of str, bytes or objects, and pandas Series are read (a Series gives a
Series with its index); None and NaN are missing. The input formats are NLMNL + currency code
for amounts with the local symbol ("NLMNLEUR") and NLMNI + code for amounts with the ISO code
("NLMNIUSD"); ``formats()`` lists them. Reads follow the monetary conventions of a locale
("de_DE.UTF-8"), or work them out from the text with ``mode="auto"``.

Reads are guarded by default (``mode="lenient"``): a field that is not plainly an amount in
the locale's conventions reads as NaN, never as a wrong number. ``mode="strict"`` is the
host's own read of the text as it stands, wrong numbers included when the text was written
in other conventions.

``read_any`` reads a column of mixed currencies into values and currencies, the currency
named by each field's own forms ("€", "US$", "CHF") and never guessed.

One runtime serves the whole process, made on first use and shared by all threads; a batch is
read without the GIL, and a large one on several cores with ``threads=N``. ``monrd.dask``
reads Dask columns partition by partition.
"""

from ._errors import Error, InputFormatError, LocaleError, ReadError, UnknownInputFormat
from ._reading import configure, explain, explain_any, formats, read, read_any, read_minor_units
from ._version import __version__

# Shown as monrd.ReadError, not monrd._errors.ReadError, in tracebacks and help().
for _error in (Error, InputFormatError, LocaleError, ReadError, UnknownInputFormat):
    _error.__module__ = __name__
del _error

__all__ = [
    "Error",
    "InputFormatError",
    "LocaleError",
    "ReadError",
    "UnknownInputFormat",
    "configure",
    "explain",
    "explain_any",
    "formats",
    "read",
    "read_any",
    "read_minor_units",
    "__version__",
]
