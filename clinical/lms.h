// WHO's LMS method, shared by every growth indicator: a measure's z-score from the Box-Cox power L,
// the median M and the coefficient of variation S, the measure at a z-score, and the z as the user
// reads it. The restricted tail rule beyond ±3 is the caller's, since WHO applies it to some
// indicators only.
#pragma once

#include <cmath>

// One parameter set of a reference at an age (or at a length or height).
struct TLms {
    double L = 1;
    double M = 1;
    double S = 1;
};

// The parameters a `fraction` of the way from `lower` to `upper` (ages between two rows of a table).
inline TLms LmsBetween(const TLms& lower, const TLms& upper, double fraction)
{
    return {
        .L = lower.L + (upper.L - lower.L) * fraction,
        .M = lower.M + (upper.M - lower.M) * fraction,
        .S = lower.S + (upper.S - lower.S) * fraction,
    };
}

// The plain LMS z-score of `y`.
inline double LmsZ(double y, const TLms& lms)
{
    if (lms.L == 0)
        return std::log(y / lms.M) / lms.S;
    return (std::pow(y / lms.M, lms.L) - 1) / (lms.L * lms.S);
}

// The measure whose plain LMS z-score is `z`.
inline double LmsValue(double z, const TLms& lms)
{
    if (lms.L == 0)
        return lms.M * std::exp(lms.S * z);
    return lms.M * std::pow(1 + lms.L * lms.S * z, 1 / lms.L);
}

// z taken to two decimals, as the user reads it, so that a flag and a class agree with the figure.
inline double ShownZ(double z) { return std::round(z * 100) / 100; }
