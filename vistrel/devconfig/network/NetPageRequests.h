// Requests a network page sends outside its own read and save: the mail and
// FTP tests, the DDNS registration and its state query. Inside the
// configuration window they go through the window, so the library works on
// buffers of the window's own and the answer reaches the page's record on
// the GUI thread; a page shown on its own calls the facade directly.
#pragma once

class QWidget;

namespace NetPageRequests {

void save(QWidget *page, long login, int channel, int cmd, char *record, int length);
void read(QWidget *page, long login, int channel, int cmd, char *record, int length);

} // namespace NetPageRequests
