// std::money_get<char> over one stream that is reused for every text: the stream's buffer is
// pointed at the bytes in place, so no read copies its text. The facet gives the amount in the
// smallest unit (cents); it is divided by 10^frac_digits, which is exact for the corpus.
#pragma once

#include <ios>
#include <istream>
#include <iterator>
#include <limits>
#include <locale>
#include <streambuf>
#include <string_view>

namespace monrd::bench {

// A read-only stream buffer over bytes it does not own.
class ViewBuffer : public std::streambuf {
public:
    void reset(std::string_view text)
    {
        char *first = const_cast<char *>(text.data());  // get area only: never written
        setg(first, first, first + text.size());
    }
};

class MoneyGetReader {
public:
    // intl: the international form («USD 1,234.56»), else the local one («$1,234.56»).
    MoneyGetReader(const std::locale &locale, bool intl)
        : intl_(intl), facet_(&std::use_facet<std::money_get<char>>(locale))
    {
        stream_.imbue(locale);
        int digits = intl ? std::use_facet<std::moneypunct<char, true>>(locale).frac_digits()
                          : std::use_facet<std::moneypunct<char, false>>(locale).frac_digits();
        for (int i = 0; i < digits; ++i)
            scale_ *= 10;
    }
    MoneyGetReader(const MoneyGetReader &) = delete;
    MoneyGetReader &operator=(const MoneyGetReader &) = delete;

    // The amount, or a NaN when the facet fails.
    double read(std::string_view text)
    {
        buffer_.reset(text);
        stream_.clear();
        std::ios_base::iostate state = std::ios_base::goodbit;
        long double units = 0;
        facet_->get(std::istreambuf_iterator<char>(stream_), std::istreambuf_iterator<char>(), intl_,
                    stream_, state, units);
        if (state & std::ios_base::failbit)
            return std::numeric_limits<double>::quiet_NaN();
        return static_cast<double>(units) / scale_;
    }

private:
    bool intl_;
    const std::money_get<char> *facet_;
    double scale_ = 1;
    ViewBuffer buffer_;
    std::istream stream_{&buffer_};
};

}  // namespace monrd::bench
