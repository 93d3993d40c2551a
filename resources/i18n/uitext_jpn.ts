<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP" sourcelanguage="en">
<context>
    <name>CFormatDlg</name>
    <message>
        <location filename="../../foundation/controls/ui/CFormatDlg.ui"/>
        <source>Format</source>
        <translation>フォーマット</translation>
    </message>
</context>
<context>
    <name>CMsgBoxDlg</name>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.ui"/>
        <source>ERROR</source>
        <translation>エラー</translation>
    </message>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.ui"/>
        <source>Detail</source>
        <translation>詳細</translation>
    </message>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.ui"/>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.ui"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../foundation/controls/ui/CMsgBoxDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CAboutDesignDlg</name>
    <message>
        <location filename="../../shell/ui/CAboutDesignDlg.cpp"/>
        <source>About %s</source>
        <translation>%s のバージョン情報</translation>
    </message>
    <message>
        <location filename="../../shell/ui/CAboutDesignDlg.cpp"/>
        <source>%s  Version %s (%s)</source>
        <translation>%s  バージョン %s (%s)</translation>
    </message>
    <message>
        <location filename="../../shell/ui/CAboutDesignDlg.cpp"/>
        <source>%s</source>
        <translation>%s</translation>
    </message>
</context>
<context>
    <name>CLicenseDlg</name>
    <message>
        <location filename="../../shell/ui/CLicenseDlg.cpp"/>
        <source>License</source>
        <translation>ライセンス</translation>
    </message>
    <message>
        <location filename="../../shell/ui/CLicenseDlg.cpp"/>
        <source>[ Designer ]</source>
        <translation>[ デザイナー ]</translation>
    </message>
    <message>
        <location filename="../../shell/ui/CLicenseDlg.cpp"/>
        <source>Icon designer</source>
        <translation>アイコン デザイナー</translation>
    </message>
    <message>
        <location filename="../../shell/ui/CLicenseDlg.cpp"/>
        <source>[ List ]</source>
        <translation>[ 一覧 ]</translation>
    </message>
</context>
<context>
    <name>ShellApplication</name>
    <message>
        <location filename="../../shell/ui/ShellApplication.cpp"/>
        <source>An unexpected error occurred.</source>
        <translation>予期しないエラーが発生しました。</translation>
    </message>
</context>
<context>
    <name>ProgramRibbon</name>
    <message>
        <location filename="../../shell/ribbon/ui/ProgramRibbon.cpp"/>
        <source>Style</source>
        <translation>スタイル</translation>
    </message>
    <message>
        <location filename="../../shell/ribbon/ui/ProgramRibbon.cpp"/>
        <source>Width</source>
        <translation>太さ</translation>
    </message>
</context>
<context>
    <name>WorkspacePanes</name>
    <message>
        <location filename="../../shell/ribbon/ui/WorkspacePanes.cpp"/>
        <source>Preview / Fields</source>
        <translation>プレビュー / フィールド</translation>
    </message>
</context>
<context>
    <name>CBackupDlg</name>
    <message>
        <location filename="../../database/ui/CBackupDlg.cpp"/>
        <source>VDZ File</source>
        <translation>VDZ ファイル</translation>
    </message>
    <message>
        <location filename="../../database/ui/CBackupDlg.cpp"/>
        <source>VDQ File</source>
        <translation>VDQ ファイル</translation>
    </message>
    <message>
        <location filename="../../database/ui/CBackupDlg.cpp"/>
        <source>DB File</source>
        <translation>DB ファイル</translation>
    </message>
    <message>
        <location filename="../../database/ui/CBackupDlg.cpp"/>
        <source>Backup</source>
        <translation>バックアップ</translation>
    </message>
    <message>
        <location filename="../../database/ui/CBackupDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../database/ui/CBackupDlg.cpp"/>
        <source>Current Folder: </source>
        <translation>現在のフォルダー: </translation>
    </message>
    <message>
        <location filename="../../database/ui/CBackupDlg.cpp"/>
        <source>Backup Folder: </source>
        <translation>バックアップ フォルダー: </translation>
    </message>
    <message>
        <location filename="../../database/ui/CBackupDlg.cpp"/>
        <source>Same File</source>
        <translation>同じファイル</translation>
    </message>
</context>
<context>
    <name>CSEQDlg</name>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>SEQ Settings</source>
        <translation>連番の設定</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>Prefix</source>
        <translation>接頭辞</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>Suffix</source>
        <translation>接尾辞</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>Format Size</source>
        <translation>桁数</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>Start Number</source>
        <translation>開始番号</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>End Number</source>
        <translation>終了番号</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>Step Count</source>
        <translation>増分</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>Add Zero</source>
        <translation>ゼロを追加</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>Add Spaces</source>
        <translation>スペースを追加</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSEQDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>RibbonBar</name>
    <message>
        <location filename="../../platform/ui/RibbonBar.cpp"/>
        <source>Customize Quick Access Toolbar</source>
        <translation>クイック アクセス ツール バーのユーザー設定</translation>
    </message>
    <message>
        <location filename="../../platform/ui/RibbonBar.cpp"/>
        <source>Reset Quick Access Toolbar</source>
        <translation>クイック アクセス ツール バーをリセット</translation>
    </message>
</context>
<context>
    <name>CConcatDlg</name>
    <message>
        <location filename="../../database/ui/CConcatDlg.cpp"/>
        <source>Concatenate Fields</source>
        <translation>フィールドの連結</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConcatDlg.cpp"/>
        <source>Excel Fields : </source>
        <translation>Excel フィールド : </translation>
    </message>
    <message>
        <location filename="../../database/ui/CConcatDlg.cpp"/>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConcatDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CConnectFieldDlg</name>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>Manage field list</source>
        <translation>フィールド リストの管理</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>Match VDZ and DB Fields</source>
        <translation>VDZ フィールドと DB フィールドの対応付け</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>Match Fields</source>
        <translation>フィールドを対応付け</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>VDZ Field</source>
        <translation>VDZ フィールド</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>DB Field</source>
        <translation>DB フィールド</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>String Type</source>
        <translation>文字列型</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>Image Type</source>
        <translation>画像型</translation>
    </message>
    <message>
        <location filename="../../database/ui/CConnectFieldDlg.cpp"/>
        <source>LString Type</source>
        <translation>長文字列型</translation>
    </message>
</context>
</TS>
