// A stop box on its own, as the program shows an escaped exception; exits with the
// box's answer.
#include "platform/WinUser.h"

int main() { return MessageBoxW(nullptr, L"Something went wrong.", L"sxdemo", MB_OK | MB_ICONSTOP); }
