#pragma once

// A large value let go of on a worker: freeing a block of many megabytes (a million
// record keys) can keep the allocator busy for tens of milliseconds, which the window
// should not wait for. The value is let go of there when the worker holds its last
// reference; a value still shared elsewhere only loses a reference.

#include <functional>
#include <memory>

void DropOffGuiThread(std::shared_ptr<const void> value);

namespace DropOffGuiThreadHooks {
// Tests: runs on the worker before each value is let go of; set while no drop runs.
void setBeforeDrop(std::function<void()> hook);
}
