// The wallpaper module (wallpaper_module.h): a Wayland client that keeps a
// background-layer surface on every output, with its buffers in shared
// memory (shm_buffer.h), behind the module's table.
//
// Each output gets its surface when the compositor announces it and loses
// it when the compositor takes it away (the output's global removed, or the
// layer surface closed). A surface is drawn after each configure (the
// first, and each new size: a mode change, a new scale) and after each frame
// callback; it takes no input (an empty input region), so clicks reach the
// desktop. Everything runs on the thread that opened the client, except
// Wake(), which writes to a pipe that Wait() polls beside the display.
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/wallpaper/wallpaper_module.h"
#include "host/wallpaper/wayland/shm_buffer.h"

namespace cloudplane {
namespace {

// Two buffers an output: one on the screen, one to draw the next picture in;
// a third only while the compositor holds both.
constexpr std::size_t kMostBuffers = 3;

class Client;

struct Output {
  Client* client = nullptr;
  std::uint32_t global = 0;  // the registry's name for the wl_output
  std::uint32_t id = 0;
  wl_output* output = nullptr;
  std::string name;
  int scale = 1;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  wl_callback* frame = nullptr;
  int logicalWidth = 0;  // from the layer surface's configure
  int logicalHeight = 0;
  bool configured = false;
  bool wanted = false;
  std::vector<std::unique_ptr<ShmBuffer>> buffers;
  ShmBuffer* locked = nullptr;

  int Width() const { return logicalWidth * scale; }
  int Height() const { return logicalHeight * scale; }
  ~Output() {
    buffers.clear();
    if (frame != nullptr) wl_callback_destroy(frame);
    if (layer != nullptr) zwlr_layer_surface_v1_destroy(layer);
    if (surface != nullptr) wl_surface_destroy(surface);
    if (output != nullptr) {
      if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output);
      } else {
        wl_output_destroy(output);
      }
    }
  }
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
};

class Client {
 public:
  Client() = default;
  ~Client() {
    outputs_.clear();
    if (layerShell_ != nullptr) zwlr_layer_shell_v1_destroy(layerShell_);
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) wl_display_disconnect(display_);
    for (const int fd : wakePipe_) {
      if (fd >= 0) close(fd);
    }
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Open(std::string& error) {
    display_ = wl_display_connect(nullptr);
    if (display_ == nullptr) {
      const char* name = std::getenv("WAYLAND_DISPLAY");
      error = std::string("cannot connect to the Wayland compositor") +
              (name != nullptr && *name != '\0' ? std::string(" at ") + name : std::string());
      return false;
    }
    if (pipe2(wakePipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
      error = std::string("cannot make a pipe: ") + std::strerror(errno);
      return false;
    }
    static const wl_registry_listener kRegistry{Global, GlobalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    // The globals, then the outputs' first events.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
      error = "lost the connection to the Wayland compositor";
      return false;
    }
    if (compositor_ == nullptr || shm_ == nullptr) {
      error = "the Wayland compositor offers no wl_compositor or wl_shm";
      return false;
    }
    if (layerShell_ == nullptr) {
      error = "the Wayland compositor has no layer shell (zwlr_layer_shell_v1), which a wallpaper needs";
      return false;
    }
    for (const auto& output : outputs_) MakeSurface(*output);
    wl_display_flush(display_);
    return true;
  }

  void Wake() const {
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = write(wakePipe_[1], &byte, 1);
  }

  // -1 with the reason when the connection is lost; else the outputs that
  // want a picture.
  int Wait(int timeoutMs, WallpaperOutput* wanted, int capacity, std::string& error) {
    while (wl_display_prepare_read(display_) != 0) {
      if (wl_display_dispatch_pending(display_) < 0) return Lost(error);
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(display_);
      return Lost(error);
    }
    std::array<pollfd, 2> fds{{{wl_display_get_fd(display_), POLLIN, 0}, {wakePipe_[0], POLLIN, 0}}};
    const int ready = poll(fds.data(), fds.size(), timeoutMs);
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
      if (wl_display_read_events(display_) < 0) return Lost(error);
    } else {
      wl_display_cancel_read(display_);
      if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP)) != 0) return Lost(error);
    }
    if (wl_display_dispatch_pending(display_) < 0) return Lost(error);
    if ((fds[1].revents & POLLIN) != 0) {
      std::array<char, 64> bytes{};
      while (read(wakePipe_[0], bytes.data(), bytes.size()) > 0) {
      }
    }
    int count = 0;
    for (const auto& output : outputs_) {
      if (count == capacity || !output->wanted || output->Width() <= 0 || output->Height() <= 0) continue;
      WallpaperOutput& out = wanted[count++];
      out.id = output->id;
      out.width = output->Width();
      out.height = output->Height();
      std::snprintf(out.name, sizeof out.name, "%s", output->name.c_str());
    }
    return count;
  }

  std::uint32_t* LockPicture(std::uint32_t id, std::size_t& strideWords) {
    Output* output = Find(id);
    if (output == nullptr || !output->configured) return nullptr;
    auto& buffers = output->buffers;
    // Buffers of another size are of a mode gone by.
    std::erase_if(buffers, [output](const std::unique_ptr<ShmBuffer>& buffer) {
      return buffer->Width() != output->Width() || buffer->Height() != output->Height();
    });
    auto free = std::find_if(buffers.begin(), buffers.end(), [](const auto& buffer) { return !buffer->Busy(); });
    if (free == buffers.end()) {
      if (buffers.size() == kMostBuffers) return nullptr;
      auto buffer = std::make_unique<ShmBuffer>();
      if (!buffer->Make(shm_, output->Width(), output->Height())) return nullptr;
      buffers.push_back(std::move(buffer));
      free = buffers.end() - 1;
    }
    output->locked = free->get();
    strideWords = output->locked->StrideWords();
    return output->locked->Pixels();
  }

  void ShowPicture(std::uint32_t id) {
    Output* output = Find(id);
    if (output == nullptr || output->locked == nullptr) return;
    ShmBuffer& buffer = *output->locked;
    output->locked = nullptr;
    wl_surface_attach(output->surface, buffer.Get(), 0, 0);
    wl_surface_set_buffer_scale(output->surface, output->scale);
    wl_surface_damage_buffer(output->surface, 0, 0, std::numeric_limits<std::int32_t>::max(),
                             std::numeric_limits<std::int32_t>::max());
    static const wl_callback_listener kFrame{FrameDone};
    if (output->frame != nullptr) wl_callback_destroy(output->frame);
    output->frame = wl_surface_frame(output->surface);
    wl_callback_add_listener(output->frame, &kFrame, output);
    wl_surface_commit(output->surface);
    buffer.Attached();
    output->wanted = false;
    wl_display_flush(display_);
  }

 private:
  int Lost(std::string& error) {
    error = "lost the connection to the Wayland compositor";
    return -1;
  }

  Output* Find(std::uint32_t id) {
    for (const auto& output : outputs_) {
      if (output->id == id) return output.get();
    }
    return nullptr;
  }

  void Remove(const Output* gone) {
    std::erase_if(outputs_, [gone](const std::unique_ptr<Output>& output) { return output.get() == gone; });
  }

  void MakeSurface(Output& output) {
    if (output.surface != nullptr || layerShell_ == nullptr) return;
    output.surface = wl_compositor_create_surface(compositor_);
    // No input: the desktop's clicks pass through to whatever is below.
    wl_region* none = wl_compositor_create_region(compositor_);
    wl_surface_set_input_region(output.surface, none);
    wl_region_destroy(none);
    output.layer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, output.surface, output.output,
                                                         ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "wallpaper");
    static const zwlr_layer_surface_v1_listener kLayer{Configure, Closed};
    zwlr_layer_surface_v1_add_listener(output.layer, &kLayer, &output);
    zwlr_layer_surface_v1_set_anchor(output.layer,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(output.layer, 0, 0);
    // Under the panels too, as a wallpaper is.
    zwlr_layer_surface_v1_set_exclusive_zone(output.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(output.layer, 0);
    wl_surface_commit(output.surface);
  }

  // The registry's listener.
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto& client = *static_cast<Client*>(data);
    const auto bind = [&](const wl_interface* type, std::uint32_t most) {
      return wl_registry_bind(registry, name, type, std::min(version, most));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4) {
      client.compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
      client.shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
      client.layerShell_ = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
      auto output = std::make_unique<Output>();
      output->client = &client;
      output->global = name;
      output->id = ++client.lastId_;
      output->name = "output " + std::to_string(output->id);
      output->output = static_cast<wl_output*>(bind(&wl_output_interface, 4));
      static const wl_output_listener kOutput{OutputGeometry, OutputMode, OutputDone, OutputScale, OutputName,
                                              OutputDescription};
      wl_output_add_listener(output->output, &kOutput, output.get());
      // An output that comes later gets its surface at once; the first ones
      // once every global is known.
      client.MakeSurface(*output);
      client.outputs_.push_back(std::move(output));
    }
  }

  static void GlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
    auto& client = *static_cast<Client*>(data);
    std::erase_if(client.outputs_, [name](const std::unique_ptr<Output>& output) { return output->global == name; });
  }

  // The output's listener: only its scale and name matter here; its size
  // comes with the layer surface's configure.
  static void OutputGeometry(void* /*data*/, wl_output* /*output*/, std::int32_t /*x*/, std::int32_t /*y*/,
                             std::int32_t /*width*/, std::int32_t /*height*/, std::int32_t /*subpixel*/,
                             const char* /*make*/, const char* /*model*/, std::int32_t /*transform*/) {}
  static void OutputMode(void* /*data*/, wl_output* /*output*/, std::uint32_t /*flags*/, std::int32_t /*width*/,
                         std::int32_t /*height*/, std::int32_t /*refresh*/) {}
  static void OutputDone(void* /*data*/, wl_output* /*output*/) {}
  static void OutputScale(void* data, wl_output* /*output*/, std::int32_t factor) {
    auto& output = *static_cast<Output*>(data);
    if (factor < 1 || factor == output.scale) return;
    output.scale = factor;
    output.wanted = output.configured;
  }
  static void OutputName(void* data, wl_output* /*output*/, const char* name) {
    static_cast<Output*>(data)->name = name;
  }
  static void OutputDescription(void* /*data*/, wl_output* /*output*/, const char* /*description*/) {}

  // The layer surface's listener.
  static void Configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                        std::uint32_t height) {
    auto& output = *static_cast<Output*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    output.logicalWidth = static_cast<int>(width);
    output.logicalHeight = static_cast<int>(height);
    output.configured = true;
    output.wanted = true;
  }

  static void Closed(void* data, zwlr_layer_surface_v1* /*layer*/) {
    auto& output = *static_cast<Output*>(data);
    output.client->Remove(&output);
  }

  static void FrameDone(void* data, wl_callback* callback, std::uint32_t /*time*/) {
    auto& output = *static_cast<Output*>(data);
    wl_callback_destroy(callback);
    output.frame = nullptr;
    output.wanted = true;
  }

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::uint32_t lastId_ = 0;
  std::array<int, 2> wakePipe_{-1, -1};
};

Client& Of(void* client) { return *static_cast<Client*>(client); }

void Say(const std::string& text, char* error, std::size_t errorSize) {
  std::snprintf(error, errorSize, "%s", text.c_str());
}

void* Open(char* error, std::size_t errorSize) {
  auto client = std::make_unique<Client>();
  std::string reason;
  if (!client->Open(reason)) {
    Say(reason, error, errorSize);
    return nullptr;
  }
  return client.release();
}

constexpr WallpaperModuleApi kApi{
    ModuleHeaderOf<WallpaperModuleApi>(kWallpaperModule),
    Open,
    [](void* client) { delete &Of(client); },
    [](void* client, int timeoutMs, WallpaperOutput* outputs, int capacity, char* error, std::size_t errorSize) {
      std::string reason;
      const int count = Of(client).Wait(timeoutMs, outputs, capacity, reason);
      if (count < 0) Say(reason, error, errorSize);
      return count;
    },
    [](void* client) { Of(client).Wake(); },
    [](void* client, std::uint32_t id, std::size_t* strideWords) { return Of(client).LockPicture(id, *strideWords); },
    [](void* client, std::uint32_t id) { Of(client).ShowPicture(id); },
};

}  // namespace
}  // namespace cloudplane

CLOUDPLANE_MODULE_EXPORT const void* cloudplane_wallpaper_module() { return &cloudplane::kApi; }
