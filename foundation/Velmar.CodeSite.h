#pragma once

// Logging calls of the in-house library. They write nothing: the calls stay in
// the code where the library logs, and cost nothing here.

template <typename... Args> inline void LogSend(Args&&...) {}

template <typename... Args> inline void LogSendObject(Args&&...) {}

template <typename... Args> inline void LogEnterMethod(Args&&...) {}

template <typename... Args> inline void LogExitMethod(Args&&...) {}
