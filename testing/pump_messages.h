// pump_messages.h: the message loop of a test that waits on windows of other processes: it
// handles what arrives (sends, posts, link replies) until a condition holds.
#pragma once

#include <functional>

// Dispatches every window message already queued for this thread, and returns.
void pumpPendingMessages();

// Dispatches the window messages of this thread until done holds; false when it still fails
// after ten seconds (a guard against a hang, not a measure of speed).
bool pumpUntil(const std::function<bool()>& done);
