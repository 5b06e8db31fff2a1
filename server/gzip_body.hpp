#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo::devserver {

// Bodies below this are sent as they are: compressing a few hundred bytes of
// JSON costs more CPU than the bytes it saves.
inline constexpr std::size_t kGzipMinBytes = 1024;

// Whether an answer of this type shrinks when compressed (text, JSON, wasm).
bool compressibleType(std::string_view content_type);
// Whether an Accept-Encoding header takes gzip (and does not refuse it, q=0).
bool acceptsGzip(std::string_view accept_encoding);
// The gzip stream of `body`; nullopt if zlib fails.
std::optional<std::string> gzipBody(std::string_view body);

}  // namespace quillo::devserver
