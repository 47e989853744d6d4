# What the packaging tests share; each sources it after setting `cmake`, `build` and `tmp`.

failures=0
# Notes a failed check; the test goes on and ends with status 1 if any failed.
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Installs the component "program" into the prefix $1, or shows the install's log and ends the
# test.
install_program() {
    if ! "$cmake" --install "$build" --prefix "$1" --component program >"$tmp/install.log" 2>&1; then
        cat "$tmp/install.log"
        echo "FAIL: cmake --install --component program"
        exit 1
    fi
}
