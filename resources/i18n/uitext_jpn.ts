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
    <name>CInputValueDlg</name>
    <message>
        <location filename="../../view/ui/CInputValueDlg.cpp"/>
        <source>Input Data</source>
        <translation>データ入力</translation>
    </message>
    <message>
        <location filename="../../view/ui/CInputValueDlg.cpp"/>
        <source>Input data to text/barcode box.</source>
        <translation>テキスト/バーコード ボックスにデータを入力してください。</translation>
    </message>
    <message>
        <location filename="../../view/ui/CInputValueDlg.cpp"/>
        <source>Zip Code</source>
        <translation>郵便番号</translation>
    </message>
    <message>
        <location filename="../../view/ui/CInputValueDlg.cpp"/>
        <source>&amp;OK</source>
        <translation>OK(&amp;O)</translation>
    </message>
    <message>
        <location filename="../../view/ui/CInputValueDlg.cpp"/>
        <source>&amp;Cancel</source>
        <translation>キャンセル(&amp;C)</translation>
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
<context>
    <name>CManageDBDlg</name>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>DB Management</source>
        <translation>DB 管理</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Table Name - </source>
        <translation>テーブル名 - </translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Input New Field</source>
        <translation>新しいフィールドの入力</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Field Name : </source>
        <translation>フィールド名 : </translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Field Type : </source>
        <translation>フィールドの型 : </translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Add Field</source>
        <translation>フィールドを追加</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Remove Field</source>
        <translation>フィールドを削除</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Connect</source>
        <translation>接続</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Field Name</source>
        <translation>フィールド名</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>Type</source>
        <translation>型</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>VDZ Field</source>
        <translation>VDZ フィールド</translation>
    </message>
    <message>
        <location filename="../../database/ui/CManageDBDlg.cpp"/>
        <source>DB Field</source>
        <translation>DB フィールド</translation>
    </message>
</context>
<context>
    <name>CAddNewFieldDlg</name>
    <message>
        <location filename="../../database/ui/CAddNewFieldDlg.cpp"/>
        <source>Add New Field</source>
        <translation>新しいフィールドの追加</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddNewFieldDlg.cpp"/>
        <source>Input Field : </source>
        <translation>フィールド名の入力 : </translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddNewFieldDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddNewFieldDlg.cpp"/>
        <source>CANCEL</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CCellFormatDlg</name>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Format</source>
        <translation>書式</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Locale : </source>
        <translation>ロケール : </translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Field : </source>
        <translation>フィールド : </translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Set</source>
        <translation>設定</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>General</source>
        <translation>標準</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Date</source>
        <translation>日付</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Time</source>
        <translation>時刻</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Field Name</source>
        <translation>フィールド名</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Selected Format</source>
        <translation>選択した書式</translation>
    </message>
    <message>
        <location filename="../../database/ui/CCellFormatDlg.cpp"/>
        <source>Use</source>
        <translation>使用</translation>
    </message>
</context>
<context>
    <name>CDlgGalleryColor</name>
    <message>
        <location filename="../../properties/ui/CDlgGalleryColor.cpp"/>
        <source>Theme Colors</source>
        <translation>テーマの色</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CDlgGalleryColor.cpp"/>
        <source>Standard Colors</source>
        <translation>標準の色</translation>
    </message>
</context>
<context>
    <name>CBasePropDlg</name>
    <message>
        <location filename="../../properties/ui/CBasePropDlg.cpp"/>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBasePropDlg.cpp"/>
        <source>Color</source>
        <translation>色</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBasePropDlg.cpp"/>
        <source>Line</source>
        <translation>線</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBasePropDlg.cpp"/>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBasePropDlg.cpp"/>
        <source>Width</source>
        <translation>太さ</translation>
    </message>
</context>
<context>
    <name>CSizePropDlg</name>
    <message>
        <location filename="../../properties/ui/CSizePropDlg.cpp"/>
        <source>Position and Size</source>
        <translation>位置とサイズ</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CSizePropDlg.cpp"/>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CSizePropDlg.cpp"/>
        <source>Top</source>
        <translation>上</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CSizePropDlg.cpp"/>
        <source>Width</source>
        <translation>幅</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CSizePropDlg.cpp"/>
        <source>Height</source>
        <translation>高さ</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CSizePropDlg.cpp"/>
        <source>Rotation</source>
        <translation>回転</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CSizePropDlg.cpp"/>
        <source>Scale</source>
        <translation>倍率</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CSizePropDlg.cpp"/>
        <source>Use Aspect Ratio</source>
        <translation>縦横比を固定</translation>
    </message>
</context>
<context>
    <name>CObjPropDlg</name>
    <message>
        <location filename="../../properties/ui/CObjPropDlg.cpp"/>
        <source>Object Property</source>
        <translation>オブジェクトのプロパティ</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropDlg.cpp"/>
        <source>&amp;OK</source>
        <translation>OK(&amp;O)</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropDlg.cpp"/>
        <source>&amp;Cancel</source>
        <translation>キャンセル(&amp;C)</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropDlg.cpp"/>
        <source>&amp;Preview</source>
        <translation>プレビュー(&amp;P)</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropDlg.cpp"/>
        <source>Set As Default</source>
        <translation>既定に設定</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropDlg.cpp"/>
        <source>Object Fixed</source>
        <translation>オブジェクトを固定</translation>
    </message>
</context>
<context>
    <name>CNewProjectDlg</name>
    <message>
        <location filename="../../shell/project/ui/CNewProjectDlg.cpp"/>
        <source>New Project</source>
        <translation>新しいプロジェクト</translation>
    </message>
    <message>
        <location filename="../../shell/project/ui/CNewProjectDlg.cpp"/>
        <source>Name : </source>
        <translation>名前 : </translation>
    </message>
    <message>
        <location filename="../../shell/project/ui/CNewProjectDlg.cpp"/>
        <source>Location : </source>
        <translation>場所 : </translation>
    </message>
    <message>
        <location filename="../../shell/project/ui/CNewProjectDlg.cpp"/>
        <source>Import VDZ : </source>
        <translation>VDZ のインポート : </translation>
    </message>
    <message>
        <location filename="../../shell/project/ui/CNewProjectDlg.cpp"/>
        <source>Import VDZ File</source>
        <translation>VDZ ファイルをインポート</translation>
    </message>
    <message>
        <location filename="../../shell/project/ui/CNewProjectDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../shell/project/ui/CNewProjectDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../shell/project/ui/CNewProjectDlg.cpp"/>
        <source>Vanta Design Files (*.vdz)</source>
        <translation>Vanta デザインファイル (*.vdz)</translation>
    </message>
</context>
<context>
    <name>FrameProjectCommands</name>
    <message>
        <location filename="../../shell/ui/FrameProjectCommands.cpp"/>
        <source>vdq, vdz files (*.vdq *.vdz)</source>
        <translation>vdq、vdz ファイル (*.vdq *.vdz)</translation>
    </message>
    <message>
        <location filename="../../shell/ui/FrameProjectCommands.cpp"/>
        <source>Vanta Design Files (*.vdz)</source>
        <translation>Vanta デザインファイル (*.vdz)</translation>
    </message>
</context>
<context>
    <name>CImageEditDlg</name>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Image Edit</source>
        <translation>画像の編集</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Brightness</source>
        <translation>明るさ</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Contrast</source>
        <translation>コントラスト</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Zoom</source>
        <translation>ズーム</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Rotate</source>
        <translation>回転</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Auto Portrait</source>
        <translation>自動ポートレート</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Auto Effect</source>
        <translation>自動補正</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Set as Saved</source>
        <translation>保存時の設定に戻す</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Set as Default</source>
        <translation>既定の設定に戻す</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Apply All</source>
        <translation>すべてに適用</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImageEditDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CImportResultDlg</name>
    <message>
        <location filename="../../import/ui/CImportResultDlg.cpp"/>
        <source>Import Result</source>
        <translation>インポート結果</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportResultDlg.cpp"/>
        <source>Detail</source>
        <translation>詳細</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportResultDlg.cpp"/>
        <source>Hide</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportResultDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ImageFolderDialog</name>
    <message>
        <location filename="../../import/ui/ImageFolderDialog.cpp"/>
        <source>Select Image Route Folder</source>
        <translation>画像フォルダーの選択</translation>
    </message>
</context>
<context>
    <name>CTxtPropDlg</name>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Inner Space</source>
        <translation>内部余白</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Left</source>
        <translation>左</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Top</source>
        <translation>上</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Right</source>
        <translation>右</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Bottom</source>
        <translation>下</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Align</source>
        <translation>配置</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Horizontal</source>
        <translation>横方向</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Vertical</source>
        <translation>縦方向</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Draw All Text in Frame</source>
        <translation>すべてのテキストを枠内に表示</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CTxtPropDlg.cpp"/>
        <source>Automatic text wrapping</source>
        <translation>自動折り返し</translation>
    </message>
</context>
<context>
    <name>CDataPropDlg</name>
    <message>
        <location filename="../../properties/ui/CDataPropDlg.cpp"/>
        <source>Content : </source>
        <translation>内容 : </translation>
    </message>
    <message>
        <location filename="../../properties/ui/CDataPropDlg.cpp"/>
        <source>Zip Code</source>
        <translation>郵便番号</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CDataPropDlg.cpp"/>
        <source>Zip Code is used on MaxiCode.</source>
        <translation>郵便番号は MaxiCode で使われます。</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CDataPropDlg.cpp"/>
        <source>Image : </source>
        <translation>画像 : </translation>
    </message>
</context>
<context>
    <name>CImgPropDlg</name>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Use Aspect Ratio</source>
        <translation>縦横比を固定</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Horizontal Flip</source>
        <translation>左右反転</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Vertical Flip</source>
        <translation>上下反転</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Find Portrait</source>
        <translation>顔を検出</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Auto Effect</source>
        <translation>自動補正</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Ratio</source>
        <translation>倍率</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Zoom Method</source>
        <translation>拡大方法</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Horizontal Ratio</source>
        <translation>横倍率</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Vertical Ratio</source>
        <translation>縦倍率</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Original Width</source>
        <translation>元の幅</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Original Height</source>
        <translation>元の高さ</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Rotate</source>
        <translation>回転</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Arrange &amp; Offset</source>
        <translation>配置とオフセット</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Horizontal</source>
        <translation>横方向</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Vertical</source>
        <translation>縦方向</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Left Start</source>
        <translation>左の開始位置</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Top Start</source>
        <translation>上の開始位置</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Image Effect</source>
        <translation>画像効果</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Color Effect</source>
        <translation>色効果</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Contrast</source>
        <translation>コントラスト</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Brightness</source>
        <translation>明るさ</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CImgPropDlg.cpp"/>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
</context>
<context>
    <name>CBarPropDlg</name>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>Show Digit</source>
        <translation>数字を表示</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>Fit to Frame Width</source>
        <translation>枠の幅に合わせる</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>1D Barcode</source>
        <translation>1次元バーコード</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>Option 1</source>
        <translation>オプション 1</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>Option 2</source>
        <translation>オプション 2</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>2D Barcode</source>
        <translation>2次元バーコード</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>Option 1 : Start Code</source>
        <translation>オプション 1 : スタートコード</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CBarPropDlg.cpp"/>
        <source>Option 2 : Stop Code</source>
        <translation>オプション 2 : ストップコード</translation>
    </message>
</context>
<context>
    <name>CImageControlSetupDlg</name>
    <message>
        <location filename="../../view/ui/CImageControlSetupDlg.cpp"/>
        <source>Image Control Value Setup</source>
        <translation>画像コントロール値の設定</translation>
    </message>
    <message>
        <location filename="../../view/ui/CImageControlSetupDlg.cpp"/>
        <source>Detail</source>
        <translation>微調整</translation>
    </message>
    <message>
        <location filename="../../view/ui/CImageControlSetupDlg.cpp"/>
        <source>Normal</source>
        <translation>標準</translation>
    </message>
    <message>
        <location filename="../../view/ui/CImageControlSetupDlg.cpp"/>
        <source>Grand</source>
        <translation>大</translation>
    </message>
    <message>
        <location filename="../../view/ui/CImageControlSetupDlg.cpp"/>
        <source>Scale</source>
        <translation>拡大率</translation>
    </message>
    <message>
        <location filename="../../view/ui/CImageControlSetupDlg.cpp"/>
        <source>Offset</source>
        <translation>位置</translation>
    </message>
    <message>
        <location filename="../../view/ui/CImageControlSetupDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../view/ui/CImageControlSetupDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>ImageExport</name>
    <message>
        <location filename="../../view/ui/ImageExport.cpp"/>
        <source>Export Picture</source>
        <translation>画像のエクスポート</translation>
    </message>
    <message>
        <location filename="../../view/ui/ImageExport.cpp"/>
        <source>Pictures are exported as BMP, JPG or PNG files. Choose a file name ending in .bmp, .jpg or .png.</source>
        <translation>画像は BMP、JPG、PNG ファイルとしてエクスポートされます。拡張子が .bmp、.jpg、.png のファイル名を指定してください。</translation>
    </message>
    <message>
        <location filename="../../view/ui/ImageExport.cpp"/>
        <source>The picture could not be written to %1.</source>
        <translation>画像を %1 に書き込めませんでした。</translation>
    </message>
</context>
<context>
    <name>CSearchDlg</name>
    <message>
        <location filename="../../database/ui/CSearchDlg.cpp"/>
        <source>Search</source>
        <translation>検索</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSearchDlg.cpp"/>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSearchDlg.cpp"/>
        <source>Total : %1</source>
        <translation>合計 : %1</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSearchDlg.cpp"/>
        <source>Row</source>
        <translation>行</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSearchDlg.cpp"/>
        <source>Field</source>
        <translation>フィールド</translation>
    </message>
    <message>
        <location filename="../../database/ui/CSearchDlg.cpp"/>
        <source>Data</source>
        <translation>データ</translation>
    </message>
</context>
<context>
    <name>CVantaDBPaneDlg</name>
    <message>
        <location filename="../../database/ui/CVantaDBPaneDlg.cpp"/>
        <source>Page 1</source>
        <translation>ページ 1</translation>
    </message>
    <message>
        <location filename="../../database/ui/CVantaDBPaneDlg.cpp"/>
        <source>Page 2</source>
        <translation>ページ 2</translation>
    </message>
    <message>
        <location filename="../../database/ui/CVantaDBPaneDlg.cpp"/>
        <source>VDZ Field</source>
        <translation>VDZ フィールド</translation>
    </message>
    <message>
        <location filename="../../database/ui/CVantaDBPaneDlg.cpp"/>
        <source>DB Field</source>
        <translation>DB フィールド</translation>
    </message>
</context>
<context>
    <name>CObjPropertiesPane</name>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Border</source>
        <translation>枠線</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Laser</source>
        <translation>レーザー</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Effect</source>
        <translation>効果</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Zoom &amp; Position</source>
        <translation>拡大と位置</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Etc.</source>
        <translation>その他</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Inner Space</source>
        <translation>内側の余白</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Align</source>
        <translation>配置</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Option</source>
        <translation>オプション</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Font</source>
        <translation>フォント</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Data</source>
        <translation>データ</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Barcode</source>
        <translation>バーコード</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Parameter</source>
        <translation>パラメーター</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>False</source>
        <translation>いいえ</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>True</source>
        <translation>はい</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Not Use</source>
        <translation>使用しない</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Use</source>
        <translation>使用する</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>NOT USE</source>
        <translation>使用しない</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>USE</source>
        <translation>使用する</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>No Border</source>
        <translation>枠線なし</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Solid</source>
        <translation>実線</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Dash</source>
        <translation>破線</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Dot</source>
        <translation>点線</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Dash Dot</source>
        <translation>一点鎖線</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Dash Dot Dot</source>
        <translation>二点鎖線</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Color</source>
        <translation>カラー</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Grayscale</source>
        <translation>グレースケール</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Fit to Width of Frame</source>
        <translation>枠の幅に合わせる</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Fit to Height of Frame</source>
        <translation>枠の高さに合わせる</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Stretch Fit to Frame</source>
        <translation>枠に合わせて伸縮</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>User Set</source>
        <translation>ユーザー設定</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Left</source>
        <translation>左揃え</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Center</source>
        <translation>中央揃え</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Right</source>
        <translation>右揃え</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>No Align</source>
        <translation>配置なし</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Top</source>
        <translation>上揃え</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Middle</source>
        <translation>上下中央揃え</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Bottom</source>
        <translation>下揃え</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Justify</source>
        <translation>両端揃え</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>No Options</source>
        <translation>オプションなし</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Auto Fit</source>
        <translation>自動調整</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Auto Text Wrap</source>
        <translation>自動折り返し</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Not Show</source>
        <translation>表示しない</translation>
    </message>
    <message>
        <location filename="../../properties/PaneRows.cpp"/>
        <source>Show</source>
        <translation>表示する</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropertiesPane.cpp"/>
        <source>Front</source>
        <translation>表面</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropertiesPane.cpp"/>
        <source>Back</source>
        <translation>裏面</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropertiesPane.cpp"/>
        <source>Black</source>
        <translation>黒</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropertiesPane.cpp"/>
        <source>Overlay</source>
        <translation>オーバーレイ</translation>
    </message>
    <message>
        <location filename="../../properties/ui/CObjPropertiesPane.cpp"/>
        <source>Fluorescent</source>
        <translation>蛍光</translation>
    </message>
</context>
<context>
    <name>GalleryItems</name>
    <message>
        <location filename="../../properties/ui/GalleryItems.cpp"/>
        <source>Theme Colors</source>
        <translation>テーマの色</translation>
    </message>
    <message>
        <location filename="../../properties/ui/GalleryItems.cpp"/>
        <source>Standard Colors</source>
        <translation>標準の色</translation>
    </message>
    <message>
        <location filename="../../properties/ui/GalleryItems.cpp"/>
        <source>Recently Used Fonts</source>
        <translation>最近使用したフォント</translation>
    </message>
    <message>
        <location filename="../../properties/ui/GalleryItems.cpp"/>
        <source>All Fonts</source>
        <translation>すべてのフォント</translation>
    </message>
</context>
<context>
    <name>CDlgCapture</name>
    <message>
        <location filename="../../plugins/camsnap/CDlgCapture.cpp"/>
        <source>Capture Camera Image</source>
        <translation>カメラ画像の取り込み</translation>
    </message>
    <message>
        <location filename="../../plugins/camsnap/CDlgCapture.cpp"/>
        <source>Capture</source>
        <translation>取り込み</translation>
    </message>
    <message>
        <location filename="../../plugins/camsnap/CDlgCapture.cpp"/>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>CSigDlg</name>
    <message>
        <location filename="../../plugins/sigpad/CSigDlg.cpp"/>
        <source>Dialog</source>
        <translation>ダイアログ</translation>
    </message>
    <message>
        <location filename="../../plugins/sigpad/CSigDlg.cpp"/>
        <source>SAVE</source>
        <translation>保存</translation>
    </message>
    <message>
        <location filename="../../plugins/sigpad/CSigDlg.cpp"/>
        <source>CLOSE</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <location filename="../../plugins/sigpad/CSigDlg.cpp"/>
        <source>CLEAR</source>
        <translation>クリア</translation>
    </message>
    <message>
        <location filename="../../plugins/sigpad/CSigDlg.cpp"/>
        <source>Sign</source>
        <translation>署名</translation>
    </message>
    <message>
        <location filename="../../plugins/sigpad/CSigDlg.cpp"/>
        <source>Image Save Error</source>
        <translation>画像を保存できませんでした</translation>
    </message>
</context>
<context>
    <name>CEncodingFieldDlg</name>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Skip electricity supply</source>
        <translation>電源供給をスキップ</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Proceed after formatting</source>
        <translation>フォーマット後に続行</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Encoding Type:</source>
        <translation>エンコード種類:</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Card Type:</source>
        <translation>カード種類:</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>CANCEL</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Field Name</source>
        <translation>フィールド名</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Use</source>
        <translation>使用</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Encoding Type</source>
        <translation>エンコード種類</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>ATR</source>
        <translation>ATR</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>UID</source>
        <translation>UID</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Key</source>
        <translation>キー</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Start Block</source>
        <translation>開始ブロック</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>End Block</source>
        <translation>終了ブロック</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Data Type</source>
        <translation>データ型</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Encoding fields exceed the maximum field count.</source>
        <translation>エンコードフィールドが最大フィールド数を超えています。</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Key must be empty or exactly %1 hexadecimal characters.</source>
        <translation>キーは空にするか、ちょうど %1 桁の16進数で入力してください。</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CEncodingFieldDlg.cpp"/>
        <source>Key must use complete hexadecimal bytes and be no longer than %1 characters.</source>
        <translation>キーは完全な16進バイト単位で、%1 文字以内で入力してください。</translation>
    </message>
</context>
<context>
    <name>CDlgMagEdit</name>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Magnetic Setup</source>
        <translation>磁気設定</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Fill to Empty Cell with (Input ASCII)</source>
        <translation>空のセルを埋める (ASCII 入力)</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Coercivity :</source>
        <translation>保磁力 :</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Mode :</source>
        <translation>モード :</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>JIS Track</source>
        <translation>JIS トラック</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>ISO Track 1</source>
        <translation>ISO トラック 1</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>ISO Track 2</source>
        <translation>ISO トラック 2</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>ISO Track 3</source>
        <translation>ISO トラック 3</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>- letters
- numbers</source>
        <translation>- 文字
- 数字</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>- uppercase letters
- numbers</source>
        <translation>- 英大文字
- 数字</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>- numbers</source>
        <translation>- 数字</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Format :</source>
        <translation>形式 :</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Density :</source>
        <translation>密度 :</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>JIS Option : </source>
        <translation>JIS オプション : </translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Encoding</source>
        <translation>エンコード</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Reset</source>
        <translation>リセット</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>&amp;Apply &amp;&amp; Close</source>
        <translation>適用して閉じる(&amp;A)</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Super</source>
        <translation>スーパー</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Normal</source>
        <translation>標準</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Bitmode</source>
        <translation>ビットモード</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Kanji O, Katakana O</source>
        <translation>漢字 O、カタカナ O</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Kanji O, Katakana X</source>
        <translation>漢字 O、カタカナ X</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Kanji X, Katakana O</source>
        <translation>漢字 X、カタカナ O</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Kanji X, Katakana X</source>
        <translation>漢字 X、カタカナ X</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Char.</source>
        <translation>文字</translation>
    </message>
    <message>
        <location filename="../../encoding/ui/CDlgMagEdit.cpp"/>
        <source>Bits</source>
        <translation>ビット</translation>
    </message>
</context>
<context>
    <name>CSelPrinterDlg</name>
    <message>
        <location filename="../../printer/ui/CSelPrinterDlg.cpp"/>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CSelPrinterDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CSelPrinterDlg.cpp"/>
        <source>Select Printer</source>
        <translation>プリンターの選択</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CSelPrinterDlg.cpp"/>
        <source>Printer Device : </source>
        <translation>プリンター デバイス : </translation>
    </message>
    <message>
        <location filename="../../printer/ui/CSelPrinterDlg.cpp"/>
        <source>Number Of Cards : </source>
        <translation>カード枚数 : </translation>
    </message>
</context>
<context>
    <name>CLaserConfDlg</name>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Negate</source>
        <translation>反転</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Load Default</source>
        <translation>既定値の読み込み</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Reload</source>
        <translation>再読み込み</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Store</source>
        <translation>保存</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Laser Setup</source>
        <translation>レーザー設定</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Information</source>
        <translation>情報</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Serial Number</source>
        <translation>シリアル番号</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Setup Version</source>
        <translation>設定バージョン</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Power</source>
        <translation>パワー</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>DPI</source>
        <translation>DPI</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Power Level</source>
        <translation>パワー レベル</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Text</source>
        <translation>テキスト</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Line</source>
        <translation>線</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Image</source>
        <translation>画像</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Field Size</source>
        <translation>フィールド サイズ</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Offset X</source>
        <translation>オフセット X</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Offset Y</source>
        <translation>オフセット Y</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Galvo</source>
        <translation>ガルバノ</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Galvo X</source>
        <translation>ガルバノ X</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Galvo Y</source>
        <translation>ガルバノ Y</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Scale</source>
        <translation>スケール</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Ellipse</source>
        <translation>楕円</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Parallelogram</source>
        <translation>平行四辺形</translation>
    </message>
    <message>
        <location filename="../../printer/ui/CLaserConfDlg.cpp"/>
        <source>Trapezoid</source>
        <translation>台形</translation>
    </message>
</context>
<context>
    <name>CLaserPropDlg</name>
    <message>
        <location filename="../../properties/ui/CLaserPropDlg.cpp"/>
        <source>Power : </source>
        <translation>パワー : </translation>
    </message>
    <message>
        <location filename="../../properties/ui/CLaserPropDlg.cpp"/>
        <source>Speed/Step : </source>
        <translation>速度/ステップ : </translation>
    </message>
    <message>
        <location filename="../../properties/ui/CLaserPropDlg.cpp"/>
        <source>Angle : </source>
        <translation>角度 : </translation>
    </message>
</context>
<context>
    <name>CPrintDesignDlg</name>
    <message>
        <location filename="../../view/ui/CPrintDesignDlg.cpp"/>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintDesignDlg.cpp"/>
        <source>From</source>
        <translation>開始</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintDesignDlg.cpp"/>
        <source>To</source>
        <translation>終了</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintDesignDlg.cpp"/>
        <source>Printer</source>
        <translation>プリンター</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintDesignDlg.cpp"/>
        <source>Pages</source>
        <translation>ページ</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintDesignDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CImportExcelDlg</name>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Import Excel</source>
        <translation>Excel インポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Sheet</source>
        <translation>シート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>temp title use</source>
        <translation>仮の列名を使う</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Binding Load</source>
        <translation>対応付けの読み込み</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Binding Save</source>
        <translation>対応付けの保存</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Format</source>
        <translation>書式</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Import</source>
        <translation>インポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Excel Fields</source>
        <translation>Excel フィールド</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>DB Fields</source>
        <translation>DB フィールド</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportExcelDlg.cpp"/>
        <source>Matched Fields</source>
        <translation>対応付け済みフィールド</translation>
    </message>
</context>
<context>
    <name>CAddCardDlg</name>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Add Card</source>
        <translation>カードの追加</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Add and Continue</source>
        <translation>追加して続ける</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Add and Close</source>
        <translation>追加して閉じる</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Batch Add</source>
        <translation>一括追加</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Excel Add</source>
        <translation>Excel から追加</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Microsoft Excel Files (*.xlsx *.xls)</source>
        <translation>Microsoft Excel ファイル (*.xlsx *.xls)</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Add and Print</source>
        <translation>追加して印刷</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <location filename="../../database/ui/CAddCardDlg.cpp"/>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>CardForm</name>
    <message>
        <location filename="../../database/ui/CardForm.cpp"/>
        <source>String Field</source>
        <translation>文字列フィールド</translation>
    </message>
    <message>
        <location filename="../../database/ui/CardForm.cpp"/>
        <source>Image Field</source>
        <translation>画像フィールド</translation>
    </message>
    <message>
        <location filename="../../database/ui/CardForm.cpp"/>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <location filename="../../database/ui/CardForm.cpp"/>
        <source>Value</source>
        <translation>値</translation>
    </message>
    <message>
        <location filename="../../database/ui/CardForm.cpp"/>
        <source>Image Files (*.jpg *.jpeg *.jpe *.gif *.bmp *.png);;All Files (*)</source>
        <translation>画像ファイル (*.jpg *.jpeg *.jpe *.gif *.bmp *.png);;すべてのファイル (*)</translation>
    </message>
</context>
<context>
    <name>CModifyCardDlg</name>
    <message>
        <location filename="../../database/ui/CModifyCardDlg.cpp"/>
        <source>Edit Card</source>
        <translation>カードの編集</translation>
    </message>
    <message>
        <location filename="../../database/ui/CModifyCardDlg.cpp"/>
        <source>Modify and Next</source>
        <translation>変更して次へ</translation>
    </message>
    <message>
        <location filename="../../database/ui/CModifyCardDlg.cpp"/>
        <source>Modify and Close</source>
        <translation>変更して閉じる</translation>
    </message>
    <message>
        <location filename="../../database/ui/CModifyCardDlg.cpp"/>
        <source>Modify and Print</source>
        <translation>変更して印刷</translation>
    </message>
    <message>
        <location filename="../../database/ui/CModifyCardDlg.cpp"/>
        <source>Clear</source>
        <translation>クリア</translation>
    </message>
    <message>
        <location filename="../../database/ui/CModifyCardDlg.cpp"/>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>CardDialogBase</name>
    <message>
        <location filename="../../database/ui/CardDialogBase.cpp"/>
        <source>Capture</source>
        <translation>撮影</translation>
    </message>
    <message>
        <location filename="../../database/ui/CardDialogBase.cpp"/>
        <source>Snapdemo Plugin</source>
        <translation>Snapdemo プラグイン</translation>
    </message>
    <message>
        <location filename="../../database/ui/CardDialogBase.cpp"/>
        <source>IMAGE</source>
        <translation>画像</translation>
    </message>
    <message>
        <location filename="../../database/ui/CardDialogBase.cpp"/>
        <source>STRING</source>
        <translation>文字列</translation>
    </message>
</context>
<context>
    <name>PreviewSaving</name>
    <message>
        <location filename="../../shell/main.cpp"/>
        <source>Save Preview..</source>
        <translation>プレビューの保存..</translation>
    </message>
</context>
<context>
    <name>CImportDBDlg</name>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>Import DB</source>
        <translation>DB インポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>Table Name</source>
        <translation>テーブル名</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>Binding Save</source>
        <translation>対応付けの保存</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>Binding Load</source>
        <translation>対応付けの読み込み</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>Import</source>
        <translation>インポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>DB Fields</source>
        <translation>DB フィールド</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportDBDlg.cpp"/>
        <source>DB File Fields</source>
        <translation>DB ファイル フィールド</translation>
    </message>
</context>
<context>
    <name>CImportTextDlg</name>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>Import Text</source>
        <translation>テキスト インポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>Binding Save</source>
        <translation>対応付けの保存</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>Binding Load</source>
        <translation>対応付けの読み込み</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>Import</source>
        <translation>インポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>DB Fields</source>
        <translation>DB フィールド</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>Matched Fields</source>
        <translation>対応付け済みフィールド</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportTextDlg.cpp"/>
        <source>Text Fields</source>
        <translation>テキスト フィールド</translation>
    </message>
</context>
<context>
    <name>CExpRecordsDlg</name>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Image Folder</source>
        <translation>画像フォルダー</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Table Name</source>
        <translation>テーブル名</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Extra Fields</source>
        <translation>追加フィールド</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Export</source>
        <translation>エクスポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Total Records : %1</source>
        <translation>レコード総数 : %1</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Export to Excel</source>
        <translation>Excel へエクスポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Export to DB</source>
        <translation>DB へエクスポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Microsoft Excel Files (*.xlsx *.xls)</source>
        <translation>Microsoft Excel ファイル (*.xlsx *.xls)</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Database Files (*.db)</source>
        <translation>データベース ファイル (*.db)</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>DB Fields</source>
        <translation>DB フィールド</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Type</source>
        <translation>種類</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>Excel Fields</source>
        <translation>Excel フィールド</translation>
    </message>
    <message>
        <location filename="../../import/ui/CExpRecordsDlg.cpp"/>
        <source>DataBase File Fields</source>
        <translation>DB ファイル フィールド</translation>
    </message>
</context>
<context>
    <name>CBackStageDatabase</name>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageDatabase.cpp"/>
        <source>Database</source>
        <translation>データベース</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageDatabase.cpp"/>
        <source>Import From</source>
        <translation>インポート元</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageDatabase.cpp"/>
        <source>Export To</source>
        <translation>エクスポート先</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageDatabase.cpp"/>
        <source>Import data from TXT, CSV</source>
        <translation>TXT、CSV からデータをインポートします</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageDatabase.cpp"/>
        <source>Database Files (*.db)</source>
        <translation>データベース ファイル (*.db)</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageDatabase.cpp"/>
        <source>Microsoft Excel Files (*.xlsx *.xls)</source>
        <translation>Microsoft Excel ファイル (*.xlsx *.xls)</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageDatabase.cpp"/>
        <source>CSV, TXT Files (*.csv *.txt)</source>
        <translation>CSV、TXT ファイル (*.csv *.txt)</translation>
    </message>
</context>
<context>
    <name>CVantaPrintQueueDlg</name>
    <message>
        <location filename="../../printqueue/ui/CVantaPrintQueueDlg.cpp"/>
        <source>Document</source>
        <translation>ドキュメント</translation>
    </message>
</context>
<context>
    <name>CPrintSetupDlg</name>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Print Setup</source>
        <translation>印刷設定</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Portrait</source>
        <translation>縦</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Landscape</source>
        <translation>横</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Printer</source>
        <translation>プリンター</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Orientation</source>
        <translation>印刷の向き</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Card 1</source>
        <translation>カード 1</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Card 2</source>
        <translation>カード 2</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Print this card</source>
        <translation>このカードを印刷する</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Front</source>
        <translation>表面</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Back</source>
        <translation>裏面</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Both Sides</source>
        <translation>両面</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Sides</source>
        <translation>面</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Ribbon</source>
        <translation>リボン</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../view/ui/CPrintSetupDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CFieldDlg</name>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>Field Manager</source>
        <translation>フィールド マネージャー</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>on Front Page</source>
        <translation>表面で使用</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>on Back Page</source>
        <translation>裏面で使用</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>on Color Panel</source>
        <translation>カラー パネルで使用</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>on Black Panel</source>
        <translation>ブラック パネルで使用</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>on Overlay Panel</source>
        <translation>オーバーレイ パネルで使用</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>on Fluorescent Panel</source>
        <translation>蛍光パネルで使用</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>Text Object</source>
        <translation>テキスト オブジェクト</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>Barcode Object</source>
        <translation>バーコード オブジェクト</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>Image Object</source>
        <translation>画像オブジェクト</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>Description : The object which is linked with the field is </source>
        <translation>説明 : フィールドに接続されたオブジェクトの状態 </translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>&amp;Print</source>
        <translation>印刷(&amp;P)</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>&amp;Connect Field</source>
        <translation>フィールドを接続(&amp;C)</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>&amp;Disconnect</source>
        <translation>接続解除(&amp;D)</translation>
    </message>
    <message>
        <location filename="../../view/ui/CFieldDlg.cpp"/>
        <source>Close(&amp;C)</source>
        <translation>閉じる(&amp;C)</translation>
    </message>
</context>
<context>
    <name>CImportGridDialog</name>
    <message>
        <location filename="../../import/ui/CImportGridDialog.cpp"/>
        <source>Binding Save</source>
        <translation>対応付けの保存</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportGridDialog.cpp"/>
        <source>Binding Load</source>
        <translation>対応付けの読み込み</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportGridDialog.cpp"/>
        <source>Import</source>
        <translation>インポート</translation>
    </message>
    <message>
        <location filename="../../import/ui/CImportGridDialog.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CUpdateDlg</name>
    <message>
        <location filename="../../shell/update/ui/CUpdateDlg.cpp"/>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <location filename="../../shell/update/ui/CUpdateDlg.cpp"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../shell/update/ui/CUpdateDlg.cpp"/>
        <source>CANCEL</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>CBackStageRecent</name>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageRecent.cpp"/>
        <source>Recent Document</source>
        <translation>最近使ったドキュメント</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStageRecent.cpp"/>
        <source>No Recent Document</source>
        <translation>最近使ったドキュメントはありません</translation>
    </message>
</context>
<context>
    <name>CBackStagePrint</name>
    <message>
        <location filename="../../shell/backstage/ui/CBackStagePrint.cpp"/>
        <source>Page 1 Front Side Preview</source>
        <translation>1 ページ目 表面のプレビュー</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStagePrint.cpp"/>
        <source>Page 1 Back Side Preview</source>
        <translation>1 ページ目 裏面のプレビュー</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStagePrint.cpp"/>
        <source>Page 2 Front Side Preview</source>
        <translation>2 ページ目 表面のプレビュー</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStagePrint.cpp"/>
        <source>Page 2 Back Side Preview</source>
        <translation>2 ページ目 裏面のプレビュー</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStagePrint.cpp"/>
        <source>Print and Preview</source>
        <translation>印刷とプレビュー</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStagePrint.cpp"/>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStagePrint.cpp"/>
        <source>Save Preview Image to File.</source>
        <translation>プレビュー画像をファイルに保存します。</translation>
    </message>
    <message>
        <location filename="../../shell/backstage/ui/CBackStagePrint.cpp"/>
        <source>Save Preview</source>
        <translation>プレビューの保存</translation>
    </message>
</context>
<context>
    <name>CPrintContDlg</name>
    <message>
        <location filename="../../printqueue/ui/CPrintContDlg.cpp"/>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <location filename="../../printqueue/ui/CPrintContDlg.cpp"/>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <location filename="../../printqueue/ui/CPrintContDlg.cpp"/>
        <source>Print &amp; Continue</source>
        <translation>印刷して続行</translation>
    </message>
    <message>
        <location filename="../../printqueue/ui/CPrintContDlg.cpp"/>
        <source>Selected Printer</source>
        <translation>選択したプリンター</translation>
    </message>
    <message>
        <location filename="../../printqueue/ui/CPrintContDlg.cpp"/>
        <source>Front Page [Printer 1]</source>
        <translation>表面 [プリンター 1]</translation>
    </message>
    <message>
        <location filename="../../printqueue/ui/CPrintContDlg.cpp"/>
        <source>Back Page [Printer 1]</source>
        <translation>裏面 [プリンター 1]</translation>
    </message>
    <message>
        <location filename="../../printqueue/ui/CPrintContDlg.cpp"/>
        <source>Front Page [Printer 2]</source>
        <translation>表面 [プリンター 2]</translation>
    </message>
    <message>
        <location filename="../../printqueue/ui/CPrintContDlg.cpp"/>
        <source>Back Page [Printer 2]</source>
        <translation>裏面 [プリンター 2]</translation>
    </message>
</context>
<context>
    <name>CImportLoadingWnd</name>
    <message>
        <location filename="../../import/ui/CImportLoadingWnd.cpp"/>
        <source>Loading</source>
        <translation>読み込み中</translation>
    </message>
</context>
</TS>
