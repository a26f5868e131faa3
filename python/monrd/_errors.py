"""The exceptions of the monrd package."""


class Error(Exception):
    """A set-up failure: modules that cannot be loaded, an input format or locale that cannot be had.

    The message is the reader's own and names what failed.
    """


class InputFormatError(Error):
    """An input format name that cannot be read, or a width or decimals out of range."""


class UnknownInputFormat(InputFormatError):
    """An input format name that names no input format.

    ``suggestions`` holds the closest known names (also in the message).
    """

    def __init__(self, message, suggestions=()):
        super().__init__(message)
        self.suggestions = list(suggestions)

    def __reduce__(self):  # pickled whole, as Dask and multiprocessing carry errors back
        return type(self), (str(self), self.suggestions)


class LocaleError(Error):
    """A locale that this machine cannot provide."""


class ReadError(Error, ValueError):
    """With ``errors="raise"``: the first field that gave no number.

    ``position`` is its place in the input (0-based), ``label`` its index label for a pandas
    Series (else the position), ``field`` the value given and ``reason`` why it gave no number:
    "empty", "no number", "refused" (a lenient or automatic read could not be sure of the amount)
    or, for minor units, "not exact in minor units".
    """

    def __init__(self, message, position, label, field, reason):
        super().__init__(message)
        self.position = position
        self.label = label
        self.field = field
        self.reason = reason

    def __reduce__(self):
        return type(self), (str(self), self.position, self.label, self.field, self.reason)
