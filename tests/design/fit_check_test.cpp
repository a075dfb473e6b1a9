// The fit check of the review tool finds texts that do not fit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "design/compiler/fit_check.h"
#include "display/display_test_support.h"

namespace {

TEST(FitCheck, DesignDataFits) {
  engine_start();
  EXPECT_EQ(design_fit_check(stderr), 0);
}

TEST(FitCheck, FindsATranslationTooLongAndANumberWiderThanItsBox) {
  engine_start_fixture();
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  const int n = design_fit_check(out);
  std::fclose(out);
  const std::string report(text, size);
  free(text);
  engine_stop_fixture();
  // Structure 28: the German text in language 3 only; the default number
  // field (10 characters) in every language.
  EXPECT_NE(report.find("structure 28 language 3: warning: the text at (0, 10)"), std::string::npos) << report;
  EXPECT_EQ(report.find("structure 28 language 0: warning: the text at (0, 10)"), std::string::npos) << report;
  EXPECT_NE(report.find("structure 28 language 0: warning: the text at (0, 30), columns 0..47, is wider than its back box"),
            std::string::npos)
      << report;
  EXPECT_GE(n, 12);
}

}  // namespace
