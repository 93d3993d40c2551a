/* The binary interface between the program and a plug-in library, ABI version 1.
 *
 * A plug-in exports GetPluginInfo, StartPlugin and EndPlugin (and optionally
 * GetPluginCardData) with C linkage. Every record starts with its size and version:
 * the host fills both before a call and the plug-in refuses a record it does not
 * know; the plug-in states the version it was built for in PluginInfo.abiVersion and
 * the host refuses another.
 *
 * No memory crosses allocators: texts the host passes (UTF-8, NUL-terminated) stay
 * owned by the host and are valid for the length of the call; texts the plug-in hands
 * back (name, description, result texts, image path, card types) are copied by the
 * host inside the callback. */
#ifndef KALVIO_PLUGIN_H
#define KALVIO_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KALVIO_PLUGIN_ABI_VERSION 1u
#define KALVIO_PLUGIN_MAX_ITEMS 10

/* Plug-in kinds (PluginInfo.type). */
#define KALVIO_PLUGIN_TYPE_PICTURE 4096u
#define KALVIO_PLUGIN_TYPE_SIGNATURE 1u
#define KALVIO_PLUGIN_TYPE_CONTACT 16u
#define KALVIO_PLUGIN_TYPE_CONTACTLESS 256u

/* Results of StartPlugin, EndPlugin and of the host's plug-in operations. */
typedef int32_t PluginResultCode;
#define PLUGIN_SUCCESS 0
#define PLUGIN_GENERAL_FAIL (-1)
#define PLULGIN_F_INVALID_DLL ((int32_t)0x81100000u)
#define PLULGIN_F_INVALID_NAME ((int32_t)0x81100001u)
#define PLULGIN_F_IS_NOT_LOADED ((int32_t)0x81100002u)
#define PLULGIN_F_USER_CANCEL ((int32_t)0x81100004u)
#define PLULGIN_F_DEVICE_NOT_READY ((int32_t)0x81100005u)
#define PLULGIN_F_ENCODING_FAIL ((int32_t)0x81100010u)
#define PLULGIN_F_TIMEOUT ((int32_t)0x81100011u)
#define PLULGIN_F_CAMERA_FAIL ((int32_t)0x81100012u)
#define PLULGIN_F_AUTH_FAIL ((int32_t)0x81100013u)
#define PLULGIN_F_WRITE_FAIL ((int32_t)0x81100014u)
#define PLULGIN_F_READ_FAIL ((int32_t)0x81100015u)
#define PLULGIN_F_INVALID_KEY ((int32_t)0x81100016u)

/* Sends a command to the chip of the card in the engine's printer. responseLength
 * holds the buffer size on entry (300) and the bytes received, status bytes included,
 * on return. The result is the printer library's; -1 when no engine has the handle. */
typedef int32_t (*TransceiveCallback)(int32_t engineHandle, int32_t slot, int32_t commandLength,
                                      const uint8_t *command, int32_t *responseLength, uint8_t *response);

/* Hands one text to the host, which copies it before returning. */
typedef void (*PluginTextCallback)(void *host, const char *utf8);

/* One line for the encoder log: a tag ("Class::Method") and the finished text. */
typedef void (*PluginLogCallback)(void *host, const char *tag, const char *utf8);

/* Signalled once by a plug-in that returned from StartPlugin before its job was done. */
typedef void (*PluginCompletionCallback)(void *context, PluginResultCode result);

typedef struct PluginInfo {
    uint32_t size;    /* sizeof(PluginInfo), by the host */
    uint32_t version; /* KALVIO_PLUGIN_ABI_VERSION of the host */
    void *host;
    PluginTextCallback setName;        /* display name; also the plug-in's identity */
    PluginTextCallback setDescription; /* may stay unset */
    uint32_t abiVersion;               /* by the plug-in: the version it was built for */
    uint32_t timeoutFlag;              /* non-zero: the host limits its wait for completion */
    uint32_t timeoutSeconds;
    uint32_t type;                     /* KALVIO_PLUGIN_TYPE_... */
} PluginInfo;

/* One input or output item of an encoding job. */
typedef struct PluginField {
    uint32_t size;
    uint32_t version;
    const char *name;  /* design field the item is bound to */
    const char *value; /* inputs: the field's value for this card; outputs: empty */
    const char *key;   /* card access key, hexadecimal */
    int32_t startBlock;
    int32_t endBlock;
    int32_t type;      /* contact: 2 transmit; contactless: 1 text, 2 raw hex, 3 URL */
    int32_t fieldSize; /* outputs: above 0 asks for the card's UID */
} PluginField;

typedef struct PluginData {
    uint32_t size;
    uint32_t version;
    int32_t engineHandle;  /* passed back unchanged to transceive; 0 for capture jobs */
    int32_t cardTypeIndex; /* index in the list GetPluginCardData gave */
    int32_t inputCount;
    PluginField inputs[KALVIO_PLUGIN_MAX_ITEMS];
    int32_t outputCount;
    PluginField outputs[KALVIO_PLUGIN_MAX_ITEMS];
    const char *readerName;
    void *host;
    PluginTextCallback setImagePath; /* capture jobs: the picture file written */
    PluginTextCallback addResult;    /* encoding jobs: result texts, in output order */
    TransceiveCallback transceive;   /* may be null */
    PluginLogCallback log;           /* may be null */
} PluginData;

typedef struct PluginCardTypes {
    uint32_t size;
    uint32_t version;
    void *host;
    PluginTextCallback addCardType; /* card type names, in index order */
} PluginCardTypes;

/* Whether a record handed over carries at least this side's layout and version. */
#define KALVIO_PLUGIN_RECORD_OK(record) \
    ((record) != 0 && (record)->size >= sizeof(*(record)) && (record)->version == KALVIO_PLUGIN_ABI_VERSION)

/* The exports. GetPluginInfo returns 0 after filling the record, -1 for a record it
 * refuses. StartPlugin with a null completion does the whole job before it returns. */
typedef int32_t (*GetPluginInfoFunction)(PluginInfo *info);
typedef PluginResultCode (*StartPluginFunction)(PluginCompletionCallback completion, void *completionContext,
                                                PluginData *data);
typedef PluginResultCode (*EndPluginFunction)(void);
typedef int32_t (*GetPluginCardDataFunction)(PluginCardTypes *cardTypes);

#ifdef __cplusplus
}
#endif

#endif /* KALVIO_PLUGIN_H */
