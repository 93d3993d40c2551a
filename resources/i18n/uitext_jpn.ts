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
</TS>
