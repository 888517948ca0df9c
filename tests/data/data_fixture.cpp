// data_fixture.cpp - the data tests' library host.
#include "data_fixture.h"

#include "fwcore.h"
#include "host/testing.h"

namespace datatest {

void DataTest::SetUp() { fwtest_ResetAll(); }

void DataTest::TearDown() {
  fwcore_Close();
  fwtest_ResetAll();
}

// Can be called again within a test: the file is rewritten and fwcore_Init repeated, while the
// library is opened only the first time. A failed ASSERT leaves only this function, and the
// calling test goes on.
void DataTest::Load(const Image *image) {
  const std::string userData = "[UserData]\nSpeed=1\n";
  fwtest::WriteText(path_, image != nullptr ? fwtest::ConfigText(*image, userData) : userData);
  if (!open_) {
    ASSERT_EQ(fwcore_Open(path_.c_str()), 1);
    open_ = true;
  }
  ASSERT_EQ(fwcore_Init(1), 1);
  // The callbacks are static, so the fixture's own address travels as the context and each
  // callback casts it back to reach the record lists.
  const auto ctx = reinterpret_cast<intptr_t>(this);
  fwcore_SetupEeWriteNotify(&OnWrite, ctx);
  fwcore_SetupEeReadNotify(&OnRead, ctx);
  fwcore_SetupGetter(&OnGet, ctx);
  fwcore_SetupInformerNotify(&OnInform, ctx);
  ClearRecords();
}

Image DataTest::EeImage() const {
  Image image;
  for (int i = 0; i < 256; ++i) image[i] = static_cast<uint8_t>(fwcore_GetEeByte(i));
  return image;
}

// Order and repeats are kept, since a full reset writes bytes 0 and 1 twice.
std::vector<int> DataTest::WriteAddresses() const {
  std::vector<int> addresses;
  for (const Access &w : writes) addresses.push_back(w.address);
  return addresses;
}

// The getter stays set.
void DataTest::ClearRecords() {
  writes.clear();
  reads.clear();
  requests.clear();
  informs.clear();
}

void DataTest::OnWrite(intptr_t ctx, int address, int value) {
  reinterpret_cast<DataTest *>(ctx)->writes.push_back({address, value});
}

void DataTest::OnRead(intptr_t ctx, int address, int value) {
  reinterpret_cast<DataTest *>(ctx)->reads.push_back({address, value});
}

int DataTest::OnGet(intptr_t ctx, int request, int argument) {
  auto *t = reinterpret_cast<DataTest *>(ctx);
  // Recorded before the getter is asked, so a request shows up even when no getter is set and the
  // answer is 0.
  t->requests.push_back({request, argument});
  return t->getter ? t->getter(request, argument) : 0;
}

void DataTest::OnInform(intptr_t ctx, int code, int value) {
  reinterpret_cast<DataTest *>(ctx)->informs.push_back({code, value});
}

}  // namespace datatest
