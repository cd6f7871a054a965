#pragma once
// Kill points for tests that stop a process at each change of a name it
// makes: this test program's rename, unlink and remove count every call
// (the library's, the C++ library's) and, once armed, end the process with
// SIGKILL just before the call of the given number. Disarmed they only pass
// the call on.
namespace killpoints {

// Kills the process before its n-th change of a name from now on (0: none).
void Arm(int n);
// The changes made since the last Arm.
int Count();

}  // namespace killpoints
