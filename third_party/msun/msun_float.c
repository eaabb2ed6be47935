/*
 * acosf, asinf, atanf, atan2f and tanf for the game, in place of the C library's: glibc builds the same
 * single-precision code with fused multiply-adds on aarch64 and without on x86-64, so its results differ
 * in the last bit between the two, and a fight's contacts follow them. Compiled here without contraction
 * (cmake/Determinism.cmake), these give the same bits on every target. The executable's definitions take
 * the place of libm's for every caller in the process, Bullet included.
 *
 * From musl 1.2.3 (src/math, Debian's source package musl), itself from FreeBSD's msun; changes: one file,
 * the helpers it needs made static, tanf's own reduction kept to |x| < 2^28 * pi/2 (beyond that, where a
 * game never goes, tanf falls back to the C library's double sin and cos).
 *
 * musl is licensed under the MIT license:
 *
 *   Copyright (c) 2005-2020 Rich Felker, et al.
 *
 *   Permission is hereby granted, free of charge, to any person obtaining a copy of this software and
 *   associated documentation files (the "Software"), to deal in the Software without restriction,
 *   including without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense,
 *   and/or sell copies of the Software, and to permit persons to whom the Software is furnished to do so,
 *   subject to the following conditions:
 *
 *   The above copyright notice and this permission notice shall be included in all copies or substantial
 *   portions of the Software.
 *
 *   THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT
 *   LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN
 *   NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY,
 *   WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
 *   SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
 *
 * The functions carry FreeBSD msun's notices:
 *
 *   Conversion to float by Ian Lance Taylor, Cygnus Support, ian@cygnus.com.
 *   Optimized (tanf, __tandf, __rem_pio2f) and debugged by Bruce D. Evans.
 *
 *   ====================================================
 *   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
 *
 *   Developed at SunPro, a Sun Microsystems, Inc. business.
 *   Permission to use, copy, modify, and distribute this
 *   software is freely granted, provided that this notice
 *   is preserved.
 *   ====================================================
 *
 *   ====================================================
 *   Copyright 2004 Sun Microsystems, Inc.  All Rights Reserved.   (__tandf)
 *
 *   Permission to use, copy, modify, and distribute this
 *   software is freely granted, provided that this notice
 *   is preserved.
 *   ====================================================
 */
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#if FLT_EVAL_METHOD != 0
#error "float expressions must be evaluated in float (FLT_EVAL_METHOD 0) for these results"
#endif

static uint32_t float_word(float f) {
    uint32_t w;
    memcpy(&w, &f, sizeof w);
    return w;
}

static float word_float(uint32_t w) {
    float f;
    memcpy(&f, &w, sizeof f);
    return f;
}

/* acosf, asinf: R(x^2) for asin(x) = x + x*R(x^2). */
static const float pS0 = 1.6666586697e-01f, pS1 = -4.2743422091e-02f, pS2 = -8.6563630030e-03f,
                   qS1 = -7.0662963390e-01f;

static float R(float z) {
    float p = z * (pS0 + z * (pS1 + z * pS2));
    float q = 1.0f + z * qS1;
    return p / q;
}

float acosf(float x) {
    static const float pio2_hi = 1.5707962513e+00f, pio2_lo = 7.5497894159e-08f;
    float z, w, s, c, df;
    uint32_t hx = float_word(x), ix = hx & 0x7fffffff;
    if (ix >= 0x3f800000) { /* |x| >= 1 or nan */
        if (ix == 0x3f800000) return (hx >> 31) ? 2 * pio2_hi + 0x1p-120f : 0;
        return 0 / (x - x);
    }
    if (ix < 0x3f000000) { /* |x| < 0.5 */
        if (ix <= 0x32800000) return pio2_hi + 0x1p-120f;
        return pio2_hi - (x - (pio2_lo - x * R(x * x)));
    }
    if (hx >> 31) { /* x < -0.5 */
        z = (1 + x) * 0.5f;
        s = sqrtf(z);
        w = R(z) * s - pio2_lo;
        return 2 * (pio2_hi - (s + w));
    }
    z = (1 - x) * 0.5f; /* x > 0.5 */
    s = sqrtf(z);
    df = word_float(float_word(s) & 0xfffff000);
    c = (z - df * df) / (s + df);
    w = R(z) * s + c;
    return 2 * (df + w);
}

float asinf(float x) {
    static const double pio2 = 1.570796326794896558e+00;
    double s;
    float z;
    uint32_t hx = float_word(x), ix = hx & 0x7fffffff;
    if (ix >= 0x3f800000) { /* |x| >= 1 */
        if (ix == 0x3f800000) return x * pio2 + 0x1p-120f;
        return 0 / (x - x);
    }
    if (ix < 0x3f000000) { /* |x| < 0.5 */
        if (ix < 0x39800000 && ix >= 0x00800000) return x;
        return x + x * R(x * x);
    }
    z = (1 - fabsf(x)) * 0.5f; /* 1 > |x| >= 0.5 */
    s = sqrt(z);
    x = pio2 - 2 * (s + s * R(z));
    return (hx >> 31) ? -x : x;
}

float atanf(float x) {
    static const float atanhi[] = {4.6364760399e-01f, 7.8539812565e-01f, 9.8279368877e-01f, 1.5707962513e+00f};
    static const float atanlo[] = {5.0121582440e-09f, 3.7748947079e-08f, 3.4473217170e-08f, 7.5497894159e-08f};
    static const float aT[] = {3.3333328366e-01f, -1.9999158382e-01f, 1.4253635705e-01f, -1.0648017377e-01f,
                               6.1687607318e-02f};
    float w, s1, s2, z;
    uint32_t ix = float_word(x), sign = ix >> 31;
    int id;
    ix &= 0x7fffffff;
    if (ix >= 0x4c800000) { /* |x| >= 2**26 */
        if (isnan(x)) return x;
        z = atanhi[3] + 0x1p-120f;
        return sign ? -z : z;
    }
    if (ix < 0x3ee00000) {                /* |x| < 0.4375 */
        if (ix < 0x39800000) return x; /* |x| < 2**-12 */
        id = -1;
    } else {
        x = fabsf(x);
        if (ix < 0x3f980000) {     /* |x| < 1.1875 */
            if (ix < 0x3f300000) { /*  7/16 <= |x| < 11/16 */
                id = 0;
                x = (2.0f * x - 1.0f) / (2.0f + x);
            } else { /* 11/16 <= |x| < 19/16 */
                id = 1;
                x = (x - 1.0f) / (x + 1.0f);
            }
        } else if (ix < 0x401c0000) { /* |x| < 2.4375 */
            id = 2;
            x = (x - 1.5f) / (1.0f + 1.5f * x);
        } else { /* 2.4375 <= |x| < 2**26 */
            id = 3;
            x = -1.0f / x;
        }
    }
    z = x * x;
    w = z * z;
    s1 = z * (aT[0] + w * (aT[2] + w * aT[4]));
    s2 = w * (aT[1] + w * aT[3]);
    if (id < 0) return x - x * (s1 + s2);
    z = atanhi[id] - ((x * (s1 + s2) - atanlo[id]) - x);
    return sign ? -z : z;
}

float atan2f(float y, float x) {
    static const float pi = 3.1415927410e+00f, pi_lo = -8.7422776573e-08f;
    float z;
    uint32_t m, ix, iy;
    if (isnan(x) || isnan(y)) return x + y;
    ix = float_word(x);
    iy = float_word(y);
    if (ix == 0x3f800000) return atanf(y); /* x=1.0 */
    m = ((iy >> 31) & 1) | ((ix >> 30) & 2); /* 2*sign(x)+sign(y) */
    ix &= 0x7fffffff;
    iy &= 0x7fffffff;
    if (iy == 0) {
        switch (m) {
        case 0:
        case 1: return y;
        case 2: return pi;
        default: return -pi;
        }
    }
    if (ix == 0) return m & 1 ? -pi / 2 : pi / 2;
    if (ix == 0x7f800000) {
        if (iy == 0x7f800000) {
            switch (m) {
            case 0: return pi / 4;
            case 1: return -pi / 4;
            case 2: return 3 * pi / 4;
            default: return -3 * pi / 4;
            }
        }
        switch (m) {
        case 0: return 0.0f;
        case 1: return -0.0f;
        case 2: return pi;
        default: return -pi;
        }
    }
    if (ix + (26 << 23) < iy || iy == 0x7f800000) return m & 1 ? -pi / 2 : pi / 2; /* |y/x| > 0x1p26 */
    if ((m & 2) && iy + (26 << 23) < ix) /* |y/x| < 0x1p-26, x < 0 */
        z = 0.0f;
    else
        z = atanf(fabsf(y / x));
    switch (m) {
    case 0: return z;
    case 1: return -z;
    case 2: return pi - (z - pi_lo);
    default: return (z - pi_lo) - pi;
    }
}

/* tan on [-pi/4, pi/4] in double; |tan(x)/x - t(x)| < 2**-25.5. */
static float tandf(double x, int odd) {
    static const double T[] = {
        0x15554d3418c99f.0p-54, 0x1112fd38999f72.0p-55, 0x1b54c91d865afe.0p-57,
        0x191df3908c33ce.0p-58, 0x185dadfcecf44e.0p-61, 0x1362b9bf971bcd.0p-59,
    };
    double z = x * x;
    double r = T[4] + z * T[5];
    double t = T[2] + z * T[3];
    double w = z * z;
    double s = z * x;
    double u = T[0] + z * T[1];
    r = (x + s * u) + (s * w) * (t + w * r);
    return odd ? -1.0 / r : r;
}

/* x rem pi/2 in *y, with 25+53 bits of pi/2: exact enough for |x| < 2^28 * pi/2. */
static int rem_pio2f(float x, double* y) {
    static const double toint = 1.5 / DBL_EPSILON, pio4 = 0x1.921fb6p-1, invpio2 = 6.36619772367581382433e-01,
                        pio2_1 = 1.57079631090164184570e+00, pio2_1t = 1.58932547735281966916e-08;
    double fn = (double)x * invpio2 + toint - toint;
    int n = (int32_t)fn;
    *y = x - fn * pio2_1 - fn * pio2_1t;
    if (*y < -pio4) {
        n--;
        fn--;
        *y = x - fn * pio2_1 - fn * pio2_1t;
    } else if (*y > pio4) {
        n++;
        fn++;
        *y = x - fn * pio2_1 - fn * pio2_1t;
    }
    return n;
}

float tanf(float x) {
    static const double t1pio2 = 1 * M_PI_2, t2pio2 = 2 * M_PI_2, t3pio2 = 3 * M_PI_2, t4pio2 = 4 * M_PI_2;
    double y;
    uint32_t ix = float_word(x), sign = ix >> 31;
    ix &= 0x7fffffff;
    if (ix <= 0x3f490fda) {                /* |x| ~<= pi/4 */
        if (ix < 0x39800000) return x; /* |x| < 2**-12 */
        return tandf(x, 0);
    }
    if (ix <= 0x407b53d1) { /* |x| ~<= 5*pi/4 */
        if (ix <= 0x4016cbe3) return tandf((sign ? x + t1pio2 : x - t1pio2), 1);
        return tandf((sign ? x + t2pio2 : x - t2pio2), 0);
    }
    if (ix <= 0x40e231d5) { /* |x| ~<= 9*pi/4 */
        if (ix <= 0x40afeddf) return tandf((sign ? x + t3pio2 : x - t3pio2), 1);
        return tandf((sign ? x + t4pio2 : x - t4pio2), 0);
    }
    if (ix >= 0x7f800000) return x - x; /* tan(Inf or NaN) is NaN */
    if (ix >= 0x4dc90fdb) return (float)(sin((double)x) / cos((double)x));
    int n = rem_pio2f(x, &y);
    return tandf(y, n & 1);
}
