#include "app/folder_in_use.hpp"

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "framework/dialog_look.hpp"
#include "framework/scene_look.hpp"

namespace quillo::app {
namespace {

// Far from the game's own scenes, which this copy never loads.
constexpr int kFolderInUseScene = 90;

void buildFolderInUseScene(engine::Scene& scene) {
  auto& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  addBackdrop(canvas, "bg_puzzle");
  look::addText(canvas, "Title", "بازی باز است", {0.f, 380.f}, {960.f, 160.f}, 96, look::kWhite,
                true);
#ifdef __EMSCRIPTEN__
  look::addText(canvas, "Note",
                "کوئیلو هم‌اکنون در زبانه‌ی دیگری از مرورگر باز است. برای این‌که پیشرفت "
                "شما از دست نرود، همان زبانه را به کار ببرید یا آن را ببندید و این صفحه "
                "را دوباره باز کنید.",
                {0.f, 680.f}, {860.f, 420.f}, 48, engine::Color{226, 214, 255, 255}, false, true);
#else
  look::addText(canvas, "Note",
                "کوئیلو هم‌اکنون در پنجره‌ی دیگری باز است. برای این‌که پیشرفت شما "
                "از "
                "دست "
                "نرود، "
                "همان پنجره را به کار ببرید یا آن را ببندید و دوباره بازی را باز کنید.",
                {0.f, 680.f}, {860.f, 420.f}, 48, engine::Color{226, 214, 255, 255}, false, true);
#endif
}

}  // namespace

int showFolderInUse(engine::App& app) {
  app.scenes().registerScene(kFolderInUseScene, "FolderInUse", buildFolderInUseScene);
  app.scenes().loadScene(kFolderInUseScene);
  app.scenes().processPendingLoads();
  app.run();
  // The loop's own result is dropped, so whoever started this copy gets 3 even after an ordinary
  // close.
  return kFolderInUseExit;
}

}  // namespace quillo::app
