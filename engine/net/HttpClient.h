#pragma once

#include <cstddef>
#include <string>

namespace engine::net {

/// The run's HTTP client: one libcurl multi handle in a context slot, polled from the frame loop (the
/// routines that wait on transfers poll it, at most once a frame). Certificate and host checks are always
/// on; only the trusted roots can be changed. Every transfer has a time-out and reports it as a failed
/// transfer, so a server that never answers cannot stall a caller for good.
namespace HttpClient {

/// Default time-out of a transfer, in seconds.
inline constexpr double kDefaultTimeoutSeconds = 30.0;
/// Default cap on a reply's size; a larger reply fails.
inline constexpr std::size_t kDefaultMaxBytes = 64u << 20;

/// A PEM file of trusted roots used instead of the system's (the --ca-file option, tests); "" for the system's.
void SetCaFile(const std::string& path);
const std::string& CaFile();
/// Time-out of every later transfer that names none, in seconds (finite, > 0; others are refused).
bool SetTimeoutSeconds(double seconds);
double TimeoutSeconds();
/// Cap on a reply's size in bytes (> 0).
void SetMaxBytes(std::size_t bytes);
std::size_t MaxBytes();

/// Drives every transfer as far as it goes without blocking. Runs at most once a frame unless `force`.
void Poll(bool force = false);
/// Transfers in flight.
int ActiveCount();
/// Closes the connections kept open for reuse; false (and nothing closed) while a transfer is in flight.
bool CloseIdleConnections();

}  // namespace HttpClient
}  // namespace engine::net
