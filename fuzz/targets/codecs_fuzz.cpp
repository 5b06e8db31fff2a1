// Base64, hex and the settings' array encodings.
#include "platform/crypto.hpp"
#include "player/prefs_arrays.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Called for its side effect: the first call turns logging off, so refused inputs don't flood
  // the output.
  fuzzFolder();
  const std::string_view text = asText(data, size);
  platform::Bytes out;
  // Only text the decoder accepted is encoded back; the result isn't compared with the input.
  if (platform::Base64::decode(text, out)) {
    (void)platform::Base64::encode(out);
  }
  (void)platform::Hex::decode(text, out);
  (void)quillo::PrefsArrays::DecodeFloatArray("k", text);
  (void)quillo::PrefsArrays::DecodeBoolArray("k", text);
  (void)quillo::PrefsArrays::DecodeStringArray("k", text);
  return 0;
}
