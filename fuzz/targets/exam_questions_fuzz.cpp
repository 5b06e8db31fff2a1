// The exam's question file as downloaded: any bytes give questions or an error,
// and every picture name it holds goes through the folder check.
#include "exam/question_file.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  const quillo::exam::QuestionFileResult result =
      quillo::exam::parseQuestionFile(asText(data, size));
  for (const auto& q : result.questions) {
    (void)quillo::exam::isSafeResourceName(q.Image);
  }
  return 0;
}
