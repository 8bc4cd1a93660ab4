// tests/overlay/format_frame_rate_test.cpp -- the frame-rate number format
#include "overlay/overlay.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace {

const int shownDigits = 4;

std::string Format(double value, int significantDigits = shownDigits) {
    char text[20];
    memset(text, '#', sizeof text);
    FormatFrameRate(value, significantDigits, text);
    return std::string(text, strnlen(text, sizeof text));
}

struct FormatCase {
    double value;
    const char* text;
};

// The worked values, each the single-precision number nearest to the one
// written, as the frame rate holds it.
const FormatCase workedCases[] = {
    {60, "60."},
    {59.94, "59.94"},
    {75, "75."},
    {123.456, "123.5"},
    {333.3333, "333.3"},
    {1, "1."},
    {9.9996, "10."},
    {0.5, "0.5"},
    {0.1, "0.1"},
    {1000, "1000"},
    {1234.5, "1235"},
    {1999.96, "2000"},
    {9999.6, "10000"},
    {10000, "1.e+004"},
    {12345.6, "1.235e+004"},
    {333333.33, "3.333e+005"},
    {0.05, "5.e-002"},
    {0.099996, "1.e-001"},
    {0, "0."},
};

TEST(FormatFrameRate, WorkedValues) {
    for (const FormatCase& c : workedCases) {
        double rate = static_cast<double>(static_cast<float>(c.value));
        EXPECT_EQ(Format(rate), c.text) << "value " << c.value;
    }
}

const FormatCase ownCases[] = {
    // Negative rates carry a minus before either notation.
    {-60, "-60."},
    {-0.05, "-5.e-002"},
    {-12345.6, "-1.235e+004"},
    {-9999.6, "-10000"},
    // A zero with its sign bit set is no negative value.
    {-0.0, "0."},
    // 0.1 is the smallest magnitude in fixed notation; just below it the
    // exponent is -2.
    {0.1, "0.1"},
    {0.09999, "9.999e-002"},
    {0.0999949, "9.999e-002"},
    // 9999.5 (exact in binary) rounds half up, to five digits in fixed notation.
    {9999.5, "10000"},
    {9999.49, "9999"},
    {9999.999, "10000"},
    // 10000 and above are exponential, whatever the rounding.
    {10000.4, "1.e+004"},
    {99999.6, "1.e+005"},
    // A carry out of the first digit moves one decimal into the integer part;
    // the point stays while decimals were due.
    {99.996, "100."},
    {999.96, "1000."},
    {0.99996, "1."},
    // Exact halves round up, where round-half-even would keep the digit.
    {0.15625, "0.1563"},
    {8.0625, "8.063"},
    {2.5, "2.5"},
    // Zeros before the exponent go, the point stays.
    {2e5, "2.e+005"},
    {1.5e-7, "1.5e-007"},
    // Exponents of three digits either way.
    {1e300, "1.e+300"},
    {DBL_MIN, "2.225e-308"},
};

TEST(FormatFrameRate, SignsBoundariesCarriesAndHalves) {
    for (const FormatCase& c : ownCases) EXPECT_EQ(Format(c.value), c.text) << "value " << c.value;
}

TEST(FormatFrameRate, RatesThatAreNoNumber) {
    EXPECT_EQ(Format(INFINITY), "inf");
    EXPECT_EQ(Format(-INFINITY), "-inf");
    EXPECT_EQ(Format(NAN), "nan");
    EXPECT_EQ(Format(static_cast<double>(1.0f / 0.0f)), "inf");
}

struct DigitsCase {
    double value;
    int significantDigits;
    const char* text;
};

const DigitsCase digitsCases[] = {
    {60, 1, "6e+001"},  // one digit has no point in exponential notation
    {5, 1, "5"},        // and no decimals in fixed notation
    {0.5, 2, "0.5"},
    {123.456, 6, "123.456"},
    {1.0 / 3.0, 12, "0.333333333333"},
    {2.0 / 3.0, 12, "0.666666666667"},
    {-DBL_MAX, 12, "-1.79769313486e+308"},
    // Counts the buffer cannot hold are cut to the most it can.
    {1.0 / 3.0, 40, "0.333333333333"},
    {-DBL_MAX, 17, "-1.79769313486e+308"},
    // Less than one digit counts as one.
    {60, 0, "6e+001"},
    {60, -3, "6e+001"},
};

TEST(FormatFrameRate, OtherDigitCounts) {
    for (const DigitsCase& c : digitsCases)
        EXPECT_EQ(Format(c.value, c.significantDigits), c.text)
            << "value " << c.value << " with " << c.significantDigits << " digits";
}

TEST(FormatFrameRate, TextAlwaysFitsTheBufferWithItsNul) {
    const double values[] = {0,       -0.0,     1,         -1,         0.1,      0.099996,  9999.5,
                             1e308,   -DBL_MAX, DBL_MAX,   DBL_MIN,    -DBL_MIN, 4.9e-324,  -4.9e-324,
                             1.0 / 3, -2.0 / 3, 123456789, 0.00012345, INFINITY, -INFINITY, NAN};
    for (double value : values)
        for (int digits = -2; digits <= 40; ++digits) {
            char buffer[64];
            memset(buffer, '#', sizeof buffer);
            FormatFrameRate(value, digits, buffer);
            size_t length = strnlen(buffer, sizeof buffer);
            EXPECT_LT(length, 20u) << "value " << value << " with " << digits << " digits";
            bool untouched = true;
            for (size_t i = 20; i < sizeof buffer; ++i) untouched = untouched && buffer[i] == '#';
            EXPECT_TRUE(untouched) << "value " << value << " with " << digits << " digits";
        }
}

TEST(FormatFrameRate, EveryFloatRateFromOneToTenThousandHasFourDigitsAtMost) {
    // Walk the float rates with a stride, checking the shape of each text:
    // at most four digits (five for the carry to 10000), and a point below 1000.
    int checked = 0;
    for (float rate = 1.0f; rate < 10000.0f; rate = std::nextafter(rate * 1.0007f, INFINITY)) {
        std::string text = Format(static_cast<double>(rate));
        int digits = 0;
        bool point = false;
        for (char ch : text) {
            if (ch >= '0' && ch <= '9')
                ++digits;
            else if (ch == '.')
                point = true;
            else
                ADD_FAILURE() << "rate " << rate << " gave " << text;
        }
        bool fiveDigitCarry = text == "10000";
        EXPECT_LE(digits, fiveDigitCarry ? 5 : 4) << "rate " << rate << " gave " << text;
        EXPECT_EQ(point, rate < 1000.0f) << "rate " << rate << " gave " << text;
        // The text reads back as the rate to within half of its last digit.
        double shown = strtod(text.c_str(), nullptr);
        double lastDigit = std::pow(10.0, std::floor(std::log10(rate)) - 3);
        EXPECT_LE(std::fabs(shown - rate), lastDigit / 2 + 1e-9) << "rate " << rate << " gave " << text;
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace
