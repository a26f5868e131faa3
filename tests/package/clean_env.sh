# Sourced by the package tests: nothing of the environment may point the installed tree at the
# build's files, so what is tested is the lookup relative to the installed library.
for variable in $(env | sed -n 's/^\(MONRD_[A-Za-z0-9_]*\)=.*/\1/p'); do
    unset "$variable"
done
unset LOCPATH LD_LIBRARY_PATH
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# fresh_dir DIR: DIR, emptied.
fresh_dir() {
    rm -rf "$1" && mkdir -p "$1"
}
