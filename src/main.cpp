/*
 * Hands the whole run to KestruneMain and returns its exit code.
 */
#include "kestrune.h"

int main() {
    return KestruneMain();
}
