// info_test.cpp - the version and the parameter table as the C interface tells them.
#include <cstdio>
#include <string>

#include "fwcore_params.h"
#include "host_fixture.h"

namespace {

using hosttest::HostTest;

struct Row {
  const char *name, *kind;
  int min, max, def, step;
};
// NOLINTNEXTLINE(bugprone-macro-parentheses): each row is one initializer
#define ROW_OF(index, name, kind, min, max, def, step) {#name, #kind, min, max, def, step},
constexpr Row ROWS[] = {FWCORE_PARAMS(ROW_OF)};
#undef ROW_OF

TEST_F(HostTest, VersionTextAndNumberAgree) {
  const std::string text = fwcore_GetVersion();
  int major = -1, minor = -1, patch = -1;
  ASSERT_EQ(std::sscanf(text.c_str(), "%d.%d.%d", &major, &minor, &patch), 3) << text;
  EXPECT_EQ(major, 1);  // the library's soname is libFwCore.so.1
  EXPECT_EQ(fwcore_GetVersionNumber(), major * 10000 + minor * 100 + patch);
}

TEST_F(HostTest, ParamTableIsTheHeadersList) {
  ASSERT_EQ(fwcore_GetParamCount(), FWCORE_PARAM_COUNT);
  for (int i = 0; i < FWCORE_PARAM_COUNT; ++i) {
    SCOPED_TRACE(ROWS[i].name);
    const char *name = nullptr, *kind = nullptr;
    int min = -1, max = -1, def = -1, step = -1;
    ASSERT_EQ(fwcore_GetParamInfo(i, &name, &kind, &min, &max, &def, &step), 1);
    EXPECT_STREQ(name, ROWS[i].name);
    EXPECT_STREQ(kind, ROWS[i].kind);
    EXPECT_EQ(min, ROWS[i].min);
    EXPECT_EQ(max, ROWS[i].max);
    EXPECT_EQ(def, ROWS[i].def);
    EXPECT_EQ(step, ROWS[i].step);
  }
  // Null pointers are skipped.
  EXPECT_EQ(fwcore_GetParamInfo(25, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(HostTest, ParamOutOfRangeWritesNothing) {
  for (int index : {-1, FWCORE_PARAM_COUNT, 1 << 30}) {
    const char *name = "untouched";
    int min = 7;
    EXPECT_EQ(fwcore_GetParamInfo(index, &name, nullptr, &min, nullptr, nullptr, nullptr), 0);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(min, 7);
    EXPECT_EQ(fwcore_GetParamValue(index), -1);
  }
}

TEST_F(HostTest, ParamValueIsTheImagesWord) {
  fwtest::EeImage image = fwtest::FactoryImage();
  fwtest::PutParam(image, 25, 0xBEEF);
  fwtest::PutParam(image, 96, 0x0102);
  OpenWith(fwtest::ConfigText(image));
  ASSERT_EQ(fwcore_Init(1), 1);
  EXPECT_EQ(fwcore_GetParamValue(25), 0xBEEF);
  EXPECT_EQ(fwcore_GetParamValue(96), 0x0102);
  EXPECT_EQ(fwcore_GetParamValue(0), fwcore_GetEeByte(0) | fwcore_GetEeByte(1) << 8);
}

}  // namespace
