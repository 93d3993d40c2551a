/* The calls of the USB LF (125 kHz) reader library the LF tag plug-in drives. This
 * build has no such reader: the library here simulates one from a small settings file
 * (see LfReaderConfig.h). Every call returns -1 on failure; TSLF_GetLastError then
 * gives the reason. */
#ifndef TS_LF_READER_H
#define TS_LF_READER_H

#ifdef __cplusplus
extern "C" {
#endif

#define TSLF_EXPORT __attribute__((visibility("default")))

/* Error codes of TSLF_GetLastError. */
#define TSLF_ERROR_NONE 0
#define TSLF_ERROR_NO_READER 1
#define TSLF_ERROR_NOT_OPEN 2
#define TSLF_ERROR_BUFFER 3
#define TSLF_ERROR_NO_TAG 4
#define TSLF_ERROR_WRONG_TAG 5
#define TSLF_ERROR_COMMAND 6

/* Reader names, separated by ';', into a buffer of the given size. */
TSLF_EXPORT int TSLF_GetUSBDeviceNames(char *names, int size);
/* Opens the first reader named; a handle above 0, else -1. */
TSLF_EXPORT int TSLF_Open(const char *names, int index, int options, int timeoutMs);
TSLF_EXPORT int TSLF_Close(int handle);
TSLF_EXPORT int TSLF_GetLastError(int handle);
TSLF_EXPORT int TSLF_SetReaderMode(int handle, int mode);
TSLF_EXPORT int TSLF_SetRF(int handle, int on);
TSLF_EXPORT int TSLF_ResetTransponder(int handle, int transponderType);
/* 0 while no tag is in the field, else the type of the tag found. */
TSLF_EXPORT int TSLF_GetTagType(int handle, int transponderType);
/* The number of UID bytes put into the buffer. */
TSLF_EXPORT int TSLF_UID_Request(int handle, int transponderType, unsigned char *uid, int size);
TSLF_EXPORT int TSLF_Write_FSK26Bit(int handle, int transponderType, int facility, int card, int options);
TSLF_EXPORT int TSLF_Write_FSK34Bit(int handle, int transponderType, int facility, int card, int options);
TSLF_EXPORT int TSLF_Write_FSK35Bit(int handle, int transponderType, int facility, int card, int options);
TSLF_EXPORT int TSLF_Write_FSK37Bit(int handle, int transponderType, int facility, int card, int options);

#ifdef __cplusplus
}
#endif

#endif /* TS_LF_READER_H */
