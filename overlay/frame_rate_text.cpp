// overlay/frame_rate_text.cpp -- the frame rate as text: significant digits, rounding, the notation
#include "overlay/overlay.h"

#include <cmath>
#include <cstdio>

char frameRateText[20];

namespace {

// Size of the buffer FormatFrameRate writes into, its NUL included.
const int frameRateTextSize = sizeof frameRateText;

// The digits kept from the binary value before rounding to the shown count.
const int expansionDigits = 17;

// The exponent is written as "e", its sign and exponentDigits digits.
const int exponentDigits = 3;
const int exponentLength = 2 + exponentDigits;

// The longest text is a sign, the digits with a point among them and the
// exponent; with its NUL it must fit the buffer, which bounds the count of
// significant digits a caller may ask for.
const int signAndPoint = 2;
const int mostSignificantDigits = frameRateTextSize - 1 - signAndPoint - exponentLength;

// Shown for rates that are no number: a frame measured as taking no time
// gives an infinite rate.
const char infiniteText[] = "inf";
const char negativeInfiniteText[] = "-inf";
const char notANumberText[] = "nan";

void CopyText(const char* source, char* text) {
    int length = 0;
    while (source[length] != '\0' && length < frameRateTextSize - 1) {
        text[length] = source[length];
        ++length;
    }
    text[length] = '\0';
}

// The magnitude as digits d1 d2 ... (d1 not zero, trailing zeros removed)
// and an exponent e with magnitude = 0.d1d2... x 10^e, the digits being the
// expansion rounded to expansionDigits significant digits. Returns the count
// of digits. The C library's "%.16e" rounds exactly to 17 digits; only its
// digits and exponent are taken from it.
int ExpandDigits(double magnitude, char* digits, int* exponent) {
    if (magnitude == 0.0) {
        digits[0] = '0';
        *exponent = 0;
        return 1;
    }
    char scientific[32];
    snprintf(scientific, sizeof scientific, "%.*e", expansionDigits - 1, magnitude);

    // "d.ddd...de+xx": the first digit, the point (whatever the locale
    // writes for it), the other digits, then the exponent of the first digit.
    int count = 0;
    const char* next = scientific;
    digits[count++] = *next++;
    ++next;
    while (*next >= '0' && *next <= '9') digits[count++] = *next++;
    int firstDigitExponent = 0;
    if (*next == 'e') {
        ++next;
        bool negative = *next == '-';
        if (*next == '-' || *next == '+') ++next;
        while (*next >= '0' && *next <= '9') firstDigitExponent = firstDigitExponent * 10 + (*next++ - '0');
        if (negative) firstDigitExponent = -firstDigitExponent;
    }
    *exponent = firstDigitExponent + 1;

    while (count > 1 && digits[count - 1] == '0') --count;
    return count;
}

// The digits rounded to the shown count: digits d1 d2 ... and the exponent e
// with the rounded magnitude = 0.d1d2... x 10^e.
struct RoundedDigits {
    char digits[mostSignificantDigits + 1];
    int length;
    int exponent;
};

// Rates that are no number are written as words; returns whether value is one.
bool WriteNoNumber(double value, char* text) {
    if (std::isnan(value)) {
        CopyText(notANumberText, text);
        return true;
    }
    if (std::isinf(value)) {
        CopyText(value < 0 ? negativeInfiniteText : infiniteText, text);
        return true;
    }
    return false;
}

// More digits than the buffer holds in the longest notation would overrun
// it; fewer than one has no meaning.
int ShownDigits(int significantDigits) {
    if (significantDigits > mostSignificantDigits) return mostSignificantDigits;
    if (significantDigits < 1) return 1;
    return significantDigits;
}

// Rounds the expansion to n digits, half up; a carry out of the first digit
// makes a 1 with n zeros and one more place before the point.
void RoundDigits(const char* expansion, int expansionLength, int exponent, int n, RoundedDigits* rounded) {
    for (int i = 0; i < n; ++i) rounded->digits[i] = i < expansionLength ? expansion[i] : '0';
    rounded->length = n;
    rounded->exponent = exponent;
    if (n >= expansionLength || expansion[n] < '5') return;
    int i = n - 1;
    while (i >= 0 && rounded->digits[i] == '9') rounded->digits[i--] = '0';
    if (i >= 0) {
        ++rounded->digits[i];
        return;
    }
    rounded->digits[0] = '1';
    for (int j = 1; j <= n; ++j) rounded->digits[j] = '0';
    rounded->length = n + 1;
    ++rounded->exponent;
}

// Zeros at the end of the digits say nothing once a point shows where the
// integer part ends; the point itself stays. Returns the new length.
int DropTrailingZeros(const char* text, int length) {
    while (text[length - 1] == '0') --length;
    return length;
}

// Writes the first digit, then the point and the other n - 1 digits, at
// text + length; returns the new length.
int WriteMantissa(const RoundedDigits& rounded, int n, char* text, int length) {
    text[length++] = rounded.digits[0];
    if (n == 1) return length;
    text[length++] = '.';
    for (int i = 1; i < n; ++i) text[length++] = rounded.digits[i];
    return DropTrailingZeros(text, length);
}

// Writes "e", the sign and exponentDigits digits at text + length; returns
// the new length.
int WriteExponent(int shownExponent, char* text, int length) {
    text[length++] = 'e';
    text[length++] = shownExponent < 0 ? '-' : '+';
    if (shownExponent < 0) shownExponent = -shownExponent;
    for (int place = exponentDigits - 1; place >= 0; --place) {
        text[length + place] = static_cast<char>('0' + shownExponent % 10);
        shownExponent /= 10;
    }
    return length + exponentDigits;
}

// Writes the digits without an exponent at text + length; returns the new
// length. The count of decimals follows the exponent before rounding, so a
// carry moves one digit from the decimals into the integer part.
int WritePositional(const RoundedDigits& rounded, int n, int exponent, char* text, int length) {
    int decimals = n - exponent;
    int used = 0;
    if (rounded.exponent > 0) {
        for (; used < rounded.exponent; ++used) text[length++] = rounded.digits[used];
    } else {
        text[length++] = '0';
    }
    if (decimals <= 0) return length;
    text[length++] = '.';
    for (int i = 0; i < decimals && used < rounded.length; ++i) text[length++] = rounded.digits[used++];
    return DropTrailingZeros(text, length);
}

}  // namespace

void FormatFrameRate(double value, int significantDigits, char* text) {
    if (WriteNoNumber(value, text)) return;
    int n = ShownDigits(significantDigits);

    char expansion[expansionDigits + 1];
    int exponent;
    int expansionLength = ExpandDigits(std::fabs(value), expansion, &exponent);
    RoundedDigits rounded;
    RoundDigits(expansion, expansionLength, exponent, n, &rounded);

    // The notation is chosen on the exponent of the first digit before rounding.
    int firstDigitExponent = exponent - 1;
    bool exponential = firstDigitExponent < -1 || firstDigitExponent > n - 1;

    int length = 0;
    if (value < 0) text[length++] = '-';
    if (exponential) {
        length = WriteMantissa(rounded, n, text, length);
        length = WriteExponent(rounded.exponent - 1, text, length);
    } else {
        length = WritePositional(rounded, n, exponent, text, length);
    }
    text[length] = '\0';
}
