// One call that glibc fortifies whenever _FORTIFY_SOURCE is in force: the
// destination's size is known at compile time, the length is not. The
// calculator itself hands no fixed-size buffer to the C library, so it has no
// such call, and this program stands in for it in the hardening check.
#include <unistd.h>

int main(int argc, char**)
{
    char buffer[16];
    return static_cast<int>(read(STDIN_FILENO, buffer, static_cast<unsigned>(argc)));
}
