/*
 * Offers one block of bytes as the X11 selection owner and fetches such a block from whichever
 * client owns the selection. An X11 owner has to answer requests for as long as it owns, so Put
 * claims the selection and then hands its connection to a thread that runs Serve and Answer.
 * Reading opens a short-lived connection of its own and asks the owner, which may be this very
 * process: the thread answers that too. A new Put or a release first ends the running thread.
 */
#include "Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <thread>

namespace Platform {
namespace {

constexpr int READ_WAIT_MS = 2000;  // the owner's answer to a conversion
constexpr int CONNECT_TRIES = 100;  // 10 ms apart

// A busy X server turns a connection away for a moment (a full listen queue, a reset during the
// handshake): that is worth a few more tries; no server at all is not.
Display* OpenDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    for (int i = 0;; ++i) {
        // XOpenDisplay reports failure only as null, so the cause is read from errno; a stale
        // ENOENT from earlier would otherwise end the tries at once.
        errno = 0;
        if (Display* display = XOpenDisplay(nullptr)) return display;
        if (errno == ENOENT || errno == ECONNREFUSED || i + 1 >= CONNECT_TRIES) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The block this process offers, served from a thread with a display connection of its own.
class ClipboardOwner {
public:
    // A std::thread destroyed while still joinable ends the process, so the thread is joined
    // first.
    ~ClipboardOwner() { Stop(); }

    void Stop() {
        // Nothing was started, or it is already joined. A thread that ended by itself, having lost
        // the selection, is still joinable and gets its join here.
        if (!m_thread.joinable()) return;
        m_stop = true;
        m_thread.join();
    }

    // The old thread is joined before any field is written. Serve and Answer can therefore read
    // the format, the atoms and the bytes without a lock, as these do not change while a thread
    // runs. A Put that fails leaves this process offering nothing.
    bool Put(const char* format, const std::string& bytes) {
        Stop();
        Display* display = OpenDisplay();
        if (!display) return false;
        // A property beyond the server's request size would be an X error, which ends the process.
        long maxRequest = XExtendedMaxRequestSize(display);
        // Zero means the server has no extended requests, so the plain limit counts. Both are in
        // units of 4 bytes: 65535 units are 262140 bytes, and with 1024 kept for the request
        // itself a block may have up to 261116.
        if (maxRequest == 0) maxRequest = XMaxRequestSize(display);
        if (bytes.size() + 1024 > static_cast<size_t>(maxRequest) * 4) {
            XCloseDisplay(display);
            return false;
        }
        // Never mapped, so nothing appears on screen; a selection simply needs a window as its
        // owner.
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        // XSetSelectionOwner returns no success of its own, so asking for the owner shows whether
        // the claim held.
        if (XGetSelectionOwner(display, clipboard) != window) {
            XCloseDisplay(display);
            return false;
        }
        m_format = XInternAtom(display, format, False);
        m_targets = XInternAtom(display, "TARGETS", False);
        m_clipboard = clipboard;
        m_bytes = bytes;
        m_stop = false;
        // The connection now belongs to the thread; Put does not touch it again.
        m_thread = std::thread([this, display] { Serve(display); });
        return true;
    }

private:
    void Serve(Display* display) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        bool owner = true;
        while (owner && !m_stop) {
            // XPending comes before the poll because Xlib may already have read events into its
            // own queue, where poll on the socket would not see them. The 20 ms limit lets the
            // loop notice m_stop.
            if (!XPending(display)) {
                poll(&fd, 1, 20);
                // A display that went away would end the process in Xlib's next read: leave it alone.
                char c = 0;
                // A readable socket that yields 0 bytes has been closed by the server. MSG_PEEK
                // leaves real data in place for Xlib.
                if ((fd.revents & (POLLHUP | POLLERR)) ||
                    ((fd.revents & POLLIN) && recv(fd.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0))
                    return;
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            // Another client took the selection, so there is nothing left to serve.
            if (event.type == SelectionClear) owner = false;
            if (event.type == SelectionRequest) Answer(display, event.xselectionrequest);
        }
        XCloseDisplay(display);
    }

    void Answer(Display* display, const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = request.display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // None tells the requestor that the conversion was refused. It stays so for an unknown
        // target, and the reply still goes out, so the requestor need not wait for its timeout.
        reply.property = None;
        // Old clients name no property: the target then serves as one.
        const Atom property = request.property != None ? request.property : request.target;
        if (request.selection == m_clipboard && request.target == m_format) {
            XChangeProperty(display, request.requestor, property, m_format, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_bytes.data()), static_cast<int>(m_bytes.size()));
            reply.property = property;
        } else if (request.selection == m_clipboard && request.target == m_targets) {
            // TARGETS asks which formats are on offer. Xlib takes items of format 32 as an array
            // of long, which an Atom matches in size.
            const Atom targets[] = {m_targets, m_format};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 2);
            reply.property = property;
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    Atom m_format = None, m_targets = None, m_clipboard = None;
    std::string m_bytes;
};

// Keeps a Put and a release on different threads from joining or replacing the serving thread at
// the same time.
std::mutex g_mutex;
ClipboardOwner g_owner;

// Waits for the owner's answer to the conversion; false when none comes in time.
bool WaitSelectionNotify(Display* display, Window window, XEvent* event) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(READ_WAIT_MS);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (std::chrono::steady_clock::now() < end) {
        // Takes only this window's SelectionNotify and leaves other events queued. The poll below
        // just paces the checks.
        if (XCheckTypedWindowEvent(display, window, SelectionNotify, event)) return true;
        poll(&fd, 1, 10);
    }
    return false;
}

}  // namespace

bool PutClipboardBlock(const char* format, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_owner.Put(format, bytes);
}

bool GetClipboardBlock(const char* format, std::string* bytes, bool* present) {
    bytes->clear();
    *present = false;
    Display* display = OpenDisplay();
    if (!display) return false;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom target = XInternAtom(display, format, False);
    const Atom property = XInternAtom(display, "VD_CLIPBOARD_BLOCK", False);
    // With no owner there is nobody to ask: the result is true with *present still false.
    if (XGetSelectionOwner(display, clipboard) != None) {
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        XEvent event;
        if (WaitSelectionNotify(display, window, &event) && event.xselection.property != None) {
            Atom type = None;
            int unitBits = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;
            // The length counts 4-byte units, so this asks for the whole property, and True
            // deletes it once read to its end. Data of another type or unit size counts as no such
            // block.
            if (XGetWindowProperty(display, window, property, 0, 0x7FFFFFFF / 4, True, AnyPropertyType, &type,
                                   &unitBits, &count, &left, &data) == Success &&
                type == target && unitBits == 8) {
                bytes->assign(reinterpret_cast<const char*>(data), count);
                *present = true;
            }
            if (data) XFree(data);
        }
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return true;
}

void ReleaseClipboard() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_owner.Stop();
}

}  // namespace Platform
