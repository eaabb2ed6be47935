#pragma once

/// Load retries of one ad type. A run of failures makes this many load attempts in all (the first and
/// three retries), this many seconds apart.
inline constexpr int kAdLoadAttempts = 4;
inline constexpr float kAdRetrySeconds = 5.0f;

/// Counts one failed load in `failedInARow`; true when another load is due (after kAdRetrySeconds),
/// false when the attempts are used up, which sets the counter back to 0.
inline bool CountFailedLoad(int& failedInARow) {
    failedInARow += 1;
    if (failedInARow < kAdLoadAttempts) return true;
    failedInARow = 0;
    return false;
}
