// PLACEHOLDER: icons land with the toolkit work.
#include "toolkit.h"
void WebICO(int, int) {}
void MailICO(int, int) {}
