/*
 * Checks that LocaleDecimalSeparator follows the numeric locale named by LC_ALL, falls back to a
 * point for an unknown locale or a separator of several bytes, and skips cases whose locale is not
 * installed.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>

namespace qz::platform {
namespace {

// Sets LC_ALL for its scope and then restores the earlier value, or removes it if none was set, so
// that one test's locale does not leak into another.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(const char* lcAll) {
        if (const char* old = std::getenv("LC_ALL")) {
            saved_ = old;
        }
        setenv("LC_ALL", lcAll, 1);
    }
    ~LocaleEnvironment() {
        if (saved_) {
            setenv("LC_ALL", saved_->c_str(), 1);
        } else {
            unsetenv("LC_ALL");
        }
    }

private:
    std::optional<std::string> saved_;
};

// Probes with newlocale, which yields zero for a locale the system lacks; a probe that succeeds is
// freed at once.
bool LocaleInstalled(const char* name) {
    locale_t locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return false;
    }
    freelocale(locale);
    return true;
}

TEST(LocaleDecimalSeparator, FollowsTheUsersLocale) {
    {
        LocaleEnvironment c("C");
        EXPECT_EQ(LocaleDecimalSeparator(), '.');
    }
    {
        LocaleEnvironment unknown("xx_NOWHERE.UTF-8");
        EXPECT_EQ(LocaleDecimalSeparator(), '.');
    }
    if (!LocaleInstalled("de_DE.UTF-8")) {
        GTEST_SKIP() << "locale de_DE.UTF-8 not generated (scripts/install-deps.sh does it)";
    }
    LocaleEnvironment german("de_DE.UTF-8");
    EXPECT_EQ(LocaleDecimalSeparator(), ',');
}

TEST(LocaleDecimalSeparator, MultiByteSeparatorFallsBackToPoint) {
    if (!LocaleInstalled("ps_AF.UTF-8")) {
        GTEST_SKIP() << "locale ps_AF.UTF-8 not generated (scripts/install-deps.sh does it)";
    }
    LocaleEnvironment pashto("ps_AF.UTF-8"); // U+066B, two bytes in UTF-8
    EXPECT_EQ(LocaleDecimalSeparator(), '.');
}

} // namespace
} // namespace qz::platform
