// Background work in a web page: with no second thread, a job runs to its end at once.
#include "platform/platform_internal.h"

bool platformStartBackgroundJob(void (*job)(void* data), void* data) {
    job(data);
    return true;
}

bool platformBackgroundJobDone() {
    return true;
}

void platformCancelBackgroundJob() {}

bool platformWaitForBackgroundJob(int) {
    return true;
}

bool backgroundJobCancelled() {
    return false;
}
