#pragma once

// Running part of a test in a forked child process: to measure the child's own memory
// peak, or to give up root rights so that file permissions hold (CI runs as root, and
// root ignores them). GoogleTest failures inside the child are printed by the child;
// its exit status carries them back, so the calling test fails with them.

#include <QString>

#include <functional>

namespace ChildProcess {

// The user "nobody": what a test drops to when it runs as root.
constexpr unsigned kUnprivilegedId = 65534;

// Runs the body in a child and expects it to pass.
void expectPasses(const std::function<void()> &body);

// Runs the body in a child that is to be killed on its way (it raises SIGKILL itself,
// as a crash or the operating system would end it): true when it ended so. The child's
// file work is done when this returns; nothing of its memory comes back.
bool endsKilled(const std::function<void()> &body);

// Runs the body without root rights. As root: in a child that hands the folder (and
// everything in it) to the unprivileged user and then becomes that user. Otherwise: in
// place.
void runWithoutRootRights(const QString &folder, const std::function<void()> &body);

// For a test that could hang (a read that blocks for ever): called first in the test's
// body. Outside the child it runs the current test again, alone, in a child of this
// binary, takes its result over and returns true: the body ends there. A child that
// has not ended after `seconds` is killed and the test fails as hung, so a hang never
// stops the run. In the child it returns false and the body goes on.
bool ranAloneWithin(int seconds);

} // namespace ChildProcess
