#pragma once

// The browser build's libc++ ships only <experimental/coroutine>; everything else uses
// <coroutine>. Engine code names coroutine types through ht::coro only. Routines hand
// over to each other through the scheduler, never by returning a handle from
// await_suspend: WebAssembly without tail calls cannot do that without growing the stack.
#if __has_include(<coroutine>)
#include <coroutine>
namespace ht::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace ht::coro
#else
#include <experimental/coroutine>
namespace ht::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace ht::coro
#endif
